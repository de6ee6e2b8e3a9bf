// Clang's thread-safety attributes (a compiler seam, at the bottom of the
// runtime beside the OS seam), so that "this member is guarded by that
// lock" is a fact the compiler checks rather than a comment:
// scripts/checks/thread-safety.sh compiles the library with clang
// -Wthread-safety and fails on every access the analysis cannot prove
// guarded. Other compilers see nothing.
//
// The library's locks are re-entrant, the analysis' capabilities are not:
// code that already holds a lock calls the "...Locked" form of a member
// (marked QZ_REQUIRES) instead of taking the lock again.
#pragma once

#if defined(__clang__)
#define QZ_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QZ_THREAD_ANNOTATION(x)
#endif

// A class that is a lock; `name` says what it is in the analysis' messages.
#define QZ_CAPABILITY(name) QZ_THREAD_ANNOTATION(capability(name))
// A class that holds a lock for its lifetime.
#define QZ_SCOPED_CAPABILITY QZ_THREAD_ANNOTATION(scoped_lockable)
// A member read and written only with the lock held.
#define QZ_GUARDED_BY(lock) QZ_THREAD_ANNOTATION(guarded_by(lock))
// A pointer member whose pointee is read and written only with the lock held.
#define QZ_PT_GUARDED_BY(lock) QZ_THREAD_ANNOTATION(pt_guarded_by(lock))
// A function the caller calls with the lock(s) held.
#define QZ_REQUIRES(...) QZ_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define QZ_REQUIRES_SHARED(...) QZ_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
// A function that takes or gives back the lock(s).
#define QZ_ACQUIRE(...) QZ_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define QZ_ACQUIRE_SHARED(...) QZ_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define QZ_RELEASE(...) QZ_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define QZ_RELEASE_SHARED(...) QZ_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define QZ_RELEASE_GENERIC(...) QZ_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
// A function the caller must not call with the lock(s) held.
#define QZ_EXCLUDES(...) QZ_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that returns a reference to the lock it names.
#define QZ_RETURN_CAPABILITY(lock) QZ_THREAD_ANNOTATION(lock_returned(lock))
// Left out of the analysis: say why beside it.
#define QZ_NO_THREAD_SAFETY_ANALYSIS QZ_THREAD_ANNOTATION(no_thread_safety_analysis)
