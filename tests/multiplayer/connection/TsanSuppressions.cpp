// libprotobuf is a prebuilt shared object that ThreadSanitizer cannot see into: its one-time
// set-up of the message descriptors, reached from two sending threads at once, looks like
// races. Our own code stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libprotobuf.so\n";
}
