# Read by ctest after the discovered tests: gives the threaded tests both of their labels (the
# list passed through gtest_discover_tests arrives split, leaving only the first).
if(platform_morvath_thread_tests_TESTS)
  set_tests_properties(${platform_morvath_thread_tests_TESTS} PROPERTIES LABELS "platform;threads" TIMEOUT 300)
endif()
