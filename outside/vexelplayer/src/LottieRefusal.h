#pragma once
// Why the Lottie loader refuses a document: thrown by the checks that run
// before rlottie reads it, and turned into a LoadResult at the top.
#include <string>

#include "Movie.h"

namespace vexel {

struct LottieRefusal {
  LoadError error;
  std::string message;
  std::string where;  // the value's place in the document, e.g. "/layers/2/ks"
};

[[noreturn]] inline void RefuseLottie(LoadError error, const std::string& message, const std::string& where = "") {
  throw LottieRefusal{error, message, where};
}

}  // namespace vexel
