#pragma once

#include "library/ByteSource.h"

#include <optional>

namespace quelm::Npdm {

// The program id of a program metadata file ("exefs/main.npdm"): "META" at 0, the offset and size of
// the access control section ("ACI0") at 0x70 and 0x74, the program id at 0x10 inside that section.
// None when the file is shorter than 0x78 bytes, a magic is wrong, the section is shorter than 24 bytes
// or lies past the end, or the id is not a base program's (its lowest 12 bits are not all 0). Reads the
// header and the 24 bytes of the section it needs.
std::optional<quint64> programID(ByteSource& source);

} // namespace quelm::Npdm
