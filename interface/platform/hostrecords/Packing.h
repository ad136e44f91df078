#pragma once
// Host records are byte-exact: every field sits at the offset the host's
// importer interface gives, pointers included, aligned or not. Each record
// header packs its structs and checks every offset and every total size at
// compile time.
#include <cstddef>
#include <cstdint>

#define VXM_CHECK_OFFSET(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "::" #field " must sit at byte " #offset)
#define VXM_CHECK_SIZE(record, size) \
  static_assert(sizeof(record) == (size), #record " must be " #size " bytes long")
