// Symbol visibility of the public interface.
//
// The library is built with hidden visibility; only what carries this mark
// (the four interface classes, their callback interfaces and the factory
// statics) is exported from libQZTradeAPI.so. In a calling program the mark
// is harmless. A build may set the mark itself: the Windows DLL defines its
// interface with QZ_API_EXPORT=__declspec(dllexport). A program that uses the
// DLL defines QZ_API_IMPORT (its installed CMake package and pkg-config file
// do) and so imports the interface from it.
#ifndef QZ_API_EXPORT_H
#define QZ_API_EXPORT_H

#ifndef QZ_API_EXPORT
#if defined(QZ_API_IMPORT)
#define QZ_API_EXPORT __declspec(dllimport)
#elif defined(__GNUC__)
#define QZ_API_EXPORT __attribute__((visibility("default")))
#else
#define QZ_API_EXPORT
#endif
#endif

#endif  // QZ_API_EXPORT_H
