#pragma once
// Lock rules written where the compiler can check them: clang's thread-safety analysis
// (-Wthread-safety) reads these attributes; every other compiler sees nothing. Use them with
// platform::Mutex and platform::TimedMutex, which carry the capability that std::mutex lacks.
//
//   GUARDED_BY(m)      the member is read and written only with m held
//   PT_GUARDED_BY(m)   what the pointer member points at is, likewise
//   REQUIRES(m)        the caller holds m
//   EXCLUDES(m)        the caller does not hold m (the function takes it)
//   ACQUIRE / RELEASE / TRY_ACQUIRE   the function takes or lets go of the capability
//   NO_THREAD_SAFETY_ANALYSIS         the function is not checked; say why beside it

#if defined(__clang__)
#define QUILLET_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QUILLET_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) QUILLET_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY QUILLET_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) QUILLET_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) QUILLET_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) QUILLET_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) QUILLET_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) QUILLET_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) QUILLET_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) QUILLET_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QUILLET_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) QUILLET_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) QUILLET_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) QUILLET_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) QUILLET_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS QUILLET_THREAD_ANNOTATION(no_thread_safety_analysis)
