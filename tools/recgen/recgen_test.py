#!/usr/bin/env python3
"""Self-test of the record generator: its layout rules and the mistakes in a
record list that it must refuse rather than turn into headers."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recgen  # noqa: E402


def parse_text(text):
    with tempfile.NamedTemporaryFile("w", suffix=".def", delete=False, encoding="utf-8") as fh:
        fh.write(text)
        path = fh.name
    try:
        return recgen.parse(path)
    finally:
        os.unlink(path)


GROUP = "group g QZTradeApiStructSample.h Sample records\n"


class LayoutTest(unittest.TestCase):
    def test_natural_alignment_and_rounded_size(self):
        _, recs, _ = parse_text(GROUP + """
record R
  A char
  B double
  C short
  D int
  E text 3
end
""")
        r = recs["R"]
        self.assertEqual([f.offset for f in r.fields], [0, 8, 16, 20, 24])
        self.assertEqual(r.size, 32)  # 27 rounded up to the double's 8

    def test_nested_record_array_takes_the_element_alignment(self):
        _, recs, _ = parse_text(GROUP + """
record Key size 8
  Ref text 3
  No int
end
record Outer size 20
  Flag char
  Keys Key 2
end
""")
        self.assertEqual(recs["Outer"].field("Keys").offset, 4)


class RefusalTest(unittest.TestCase):
    CASES = {
        "stated size differs": "record R size 5\n  A int\nend\n",
        "field repeated": "record R\n  A int\n  A char\nend\n",
        "text without width": "record R\n  A text\nend\n",
        "unknown type": "record R\n  A long\nend\n",
        "unknown flag": "record R\n  A text 4 secret\nend\n",
        "record not closed": "record R\n  A int\n",
        "same-layout differs": "record A\n  X int\nend\nrecord B\n  X double\nend\ncheck same-layout A B\n",
        "prefix out of place": "record A\n  Y char\n  X int\nend\nrecord B\n  X int\nend\ncheck prefix A B\n",
        "span wrong": "record A\n  X text 9\n  Y text 72\nend\ncheck span A X Y 0 80\n",
    }

    def test_refusals(self):
        for name, body in self.CASES.items():
            with self.subTest(name):
                with self.assertRaises(recgen.DefError):
                    parse_text(GROUP + body)


class OutputTest(unittest.TestCase):
    def test_header_asserts_size_and_shared_offsets(self):
        groups, _, checks = parse_text(GROUP + """
record A size 8
  X int
  Y text 4 password
end
record B size 8
  X int
  Z text 4
end
check leading B A 2
""")
        header = recgen.emit_group_header(groups[0], checks)
        self.assertIn('static_assert(sizeof(A) == 8', header)
        self.assertIn('static_assert(offsetof(B, Z) == offsetof(A, Y)', header)
        self.assertIn("Secret", header)
        source = recgen.emit_desc_source(groups)
        self.assertIn('{"Y", FieldKind::kText, 4, 4, true, false, nullptr, 0}', source)


    def test_check_finds_changed_and_leftover_files(self):
        groups, _, checks = parse_text(GROUP + "record A\n  X int\nend\n")
        files = recgen.outputs(groups, checks)
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8", newline="\n") as fh:
                    fh.write(text)
            self.assertEqual(recgen.stale_files(root, files), [])
            header = os.path.join("include", "QZTradeApiStructSample.h")
            with open(os.path.join(root, header), "a", encoding="utf-8") as fh:
                fh.write("// edited by hand\n")
            leftover = os.path.join("include", "QZTradeApiStructGone.h")
            with open(os.path.join(root, leftover), "w", encoding="utf-8") as fh:
                fh.write(f"// {recgen.GENERATED_NOTE}\n")
            with open(os.path.join(root, "include", "Handwritten.h"), "w", encoding="utf-8") as fh:
                fh.write("// not generated\n")
            self.assertEqual([rel for rel, _ in recgen.stale_files(root, files)], [header, leftover])


if __name__ == "__main__":
    unittest.main()
