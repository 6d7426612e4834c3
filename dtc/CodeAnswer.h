#pragma once

#include <cstddef>
#include <string_view>

#include "dtc/TroubleCodeSink.h"

namespace kvx {

// Cuts one Mode 03 or Mode 07 answer ("43 ..." / "47 ...") into raw codes and
// passes each to the sink. `text` is one answer line with its CR LF, or the
// joined text of a multi-line answer; the caller has already recognised the
// "43"/"47" at its start.
//
// `headerSeen` is set when the answer carries its own code count in the byte
// after the service byte (and the codes follow that byte): the joined text of
// a multi-line answer, or a single CAN frame; the flag is cleared here. Otherwise the count follows from
// the line length, six characters per code after the "43 " and the line end.
//
// No character past the end of `text` is read: codes a count promises but the
// text does not hold are skipped. Returns the number of raw codes passed on.
std::size_t codeAnswer(std::string_view text, bool& headerSeen, TroubleCodeSink& sink);

}  // namespace kvx
