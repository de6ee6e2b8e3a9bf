#pragma once
// The one table of file-name endings that differ between the platforms.
// Code outside the platform layer asks here instead of testing for the
// platform itself.

namespace qz::platform {

#ifdef _WIN32
// Libraries loaded at run time: the portal library, extension libraries,
// secure-login plug-ins.
constexpr const char* kLibrarySuffix = ".dll";
// Programs.
constexpr const char* kProgramSuffix = ".exe";
#else
constexpr const char* kLibrarySuffix = ".so";
constexpr const char* kProgramSuffix = "";
#endif

}  // namespace qz::platform
