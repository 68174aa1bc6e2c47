// Data carried inside the program as RCDATA resources.
#pragma once
#include <cstdint>
#include <span>

namespace xj {

// The resource's bytes, which live as long as the program; empty when missing.
std::span<const uint8_t> ResourceBytes(int id);

}  // namespace xj
