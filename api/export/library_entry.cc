// Entry of the shared library. Loading it runs only the constructors of the
// static objects; no file, socket or thread is opened until the first factory
// call. On Linux there is no separate entry routine to report success.
