// A recording made in segments: the run cut into spans that copies of this
// process record side by side, each an ordinary recording of its span, while
// this one lists their refreshes in the timeline and the music in refresh
// order; byte for byte the recording one process makes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/offline/run_spans.h"

namespace platform {

/// Runs the demo over span on machine (a recorder's services) and returns its exit code.
using SpanRunner = std::function<int(const Machine& machine, const Span& span)>;

/// Prepares in this process what the copy that records span inherits, just before it is
/// made: the song's tape up to the span's first refresh, rendered once for every segment.
using SpanPreparer = std::function<void(const Span& span)>;

/// Fewest refreshes a segment is given: below about 4 s of the demo, the segment's own
/// set-up (the song rendered up to its start, the scenes replayed) costs more than it saves.
inline constexpr std::uint64_t minimumSegment = 280;

/// Fewest cores (spanCores) a recording is cut into segments on unless asked: on two, two
/// segments do no better than one process with its writer threads.
inline constexpr unsigned minimumCoresForSegments = 3;

/// Records spans (adjacent, in order) into dir, prepared already (prepareOutputDirectory):
/// each in a process of its own, made after prepare(span) has run here, that runs runSpan
/// on a recorder writing its pictures into dir, while this process writes the timeline and the
/// music as the refreshes arrive, in order, with a progress line on stderr if asked. end is the
/// refresh the last span is expected to end at, for the progress line. A failure or a stop in any
/// span ends them all and leaves the first refreshes of the recording up to the first one missing,
/// as a stopped recording does, with one line on stderr. Returns 0, or 1 after that line.
int recordInSegments(const std::string& dir, const std::vector<Span>& spans, std::uint64_t end,
                     bool progress, const SpanRunner& runSpan, const SpanPreparer& prepare = {});

}  // namespace platform
