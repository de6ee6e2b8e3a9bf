# Sourced by the checks: kind_built KIND is true when that build kind was
# built in this run of scripts/test-all.sh (which names its kinds in
# QZ_KINDS) or, for a check run by hand, when its build folder exists.
kind_built() {
  if [ -n "${QZ_KINDS+x}" ]; then
    [[ " $QZ_KINDS " == *" $1 "* ]]
  else
    [ -d "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/$1" ]
  fi
}
