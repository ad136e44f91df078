#pragma once
// A compact copy of a document already parsed into an nlohmann tree, for
// the passes that read CompactJson, called from code that holds the tree.
#include <stdexcept>
#include <string>

#include "CompactJson.h"
#include "Json.h"

namespace vexel {

struct CompactCopy {
  // The tree was parsed under the engine's limits: the copy is read under
  // none. Strings that are not UTF-8 (which a parse never makes) are written
  // with U+FFFD rather than thrown at.
  explicit CompactCopy(const OrderedJson& root)
      : text(root.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace)) {
    if (document.Read(text, kNoJsonLimits) != CompactRead::kRead) {
      throw std::logic_error("a parsed document's own text cannot be read again");
    }
  }

  std::string text;  // before the document, which reads it
  CompactDocument document;
};

}  // namespace vexel
