#pragma once
// How much of a busy machine a thread may claim. Each class stands for a nice value: capture,
// switching and Program first, the encoders, writers and the stream just below them, well
// above the rest of the machine's work, so that what is recorded and aired keeps its cores
// however busy the machine is; the interface above other work but below them (it may slow, the
// show may not); housekeeping at the normal priority. Raising a thread above normal needs
// CAP_SYS_NICE or a nice limit (RLIMIT_NICE); where neither allows it the thread gets as near
// as it may.
//
// Nothing changes until the process calls `enable` (the application at launch): libraries
// and their tests keep the normal priority on every thread.
namespace velmorant {

class ThreadPriority {
public:
    enum class Class {
        userInteractive,
        userInitiated,
        /// The main thread and what draws for it.
        interface,
        utility,
        background,
    };

    /// The nice value a class asks for.
    static int niceValue(Class priority);

    /// Turns the classes on for the process. Returns the nice value a thread may now reach
    /// (0 when it may not be raised at all), read from a probe thread.
    static int enable();
    static bool isEnabled();

    /// Moves the calling thread to `priority` when enabled, as near as the system allows, and
    /// returns the thread's nice value; does nothing and returns it when not enabled. Call it
    /// at the start of a thread that is not a `SerialQueue` worker: threads a thread creates
    /// inherit its value.
    static int applyToCurrentThread(Class priority);
};

}  // namespace velmorant
