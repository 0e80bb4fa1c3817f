// The server library is a prebuilt shared object that ThreadSanitizer cannot see into: the
// synchronisation inside it looks like races. Our own code stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
