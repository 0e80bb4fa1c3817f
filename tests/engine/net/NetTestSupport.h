/*
 * Reads a whole file into a string; one that cannot be opened gives an empty string.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace vh::test {

inline std::string ReadSmallFile(const char* path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace vh::test
