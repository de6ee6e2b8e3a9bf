// Symbol visibility of the public interface.
//
// The library is built with hidden visibility; only what carries this mark
// (the four interface classes, their callback interfaces and the factory
// statics) is exported from libQZTradeAPI.so. In a calling program the mark
// is harmless.
#ifndef QZ_API_EXPORT_H
#define QZ_API_EXPORT_H

#if defined(__GNUC__)
#define QZ_API_EXPORT __attribute__((visibility("default")))
#else
#define QZ_API_EXPORT
#endif

#endif  // QZ_API_EXPORT_H
