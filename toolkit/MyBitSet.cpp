/*
 * Builds and throws the bit sets' exceptions outside the header's templates, so each class passes
 * in only its name: an index error in MyBitSet8 reads "[MyBitSet8] Index out of range."
 */
#include "toolkit/MyBitSet.h"

#include <stdexcept>

namespace bitset_detail {

namespace {
std::string Message(const char* className, const std::string& ending) {
    return std::string("[") + className + "] " + ending;
}
}  // namespace

void ThrowIndexOutOfRange(const char* className) {
    throw std::out_of_range(Message(className, "Index out of range."));
}

void ThrowValueOutOfRange(const char* className) {
    throw std::out_of_range(Message(className, "Value out of range."));
}

void ThrowBitSetArgument(const char* className, const std::string& ending) {
    throw std::invalid_argument(Message(className, ending));
}

}  // namespace bitset_detail
