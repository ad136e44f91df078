/*
 * Checks that AnswerOf returns the callable's value, turns a thrown IVException into the code it
 * carries, even zero, and lets a standard exception or a thrown int reach the caller.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "importer/ErrorTranslation.h"

namespace {

using ImporterVexel::AnswerOf;
using ImporterVexel::IVException;

TEST(ErrorTranslation, AnIVExceptionBecomesItsCodeAndOthersTravelOn) {
  EXPECT_EQ(AnswerOf([] { return 301; }), 301);
  EXPECT_EQ(AnswerOf([]() -> std::int32_t { throw IVException(4); }), 4);
  EXPECT_EQ(AnswerOf([]() -> std::int32_t { throw IVException(0); }), 0);
  EXPECT_THROW(AnswerOf([]() -> std::int32_t { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_THROW(AnswerOf([]() -> std::int32_t { throw 42; }), int);
}

}  // namespace
