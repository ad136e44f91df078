#pragma once
// Host records are byte-exact: every field sits at the offset the host's
// importer interface gives, pointers included, aligned or not. Each record
// header packs its structs and checks every offset at compile time.
#include <cstddef>
#include <cstdint>

#define VXM_CHECK_OFFSET(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "::" #field " must sit at byte " #offset)
