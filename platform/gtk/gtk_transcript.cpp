// The real display keeps no transcript: the waits are seen on the screen.
#include "platform/transcript.h"

namespace platform {

void RecordWaitTranscript(std::string_view, std::string_view) {}
void RecordTimedWaitTranscript(uint32_t) {}
void RecordButtonWaitTranscript(int32_t) {}
void RecordSelectTranscript(const std::vector<std::string>&, int32_t) {}
void NoteWaitingForPlayer() {}

}  // namespace platform
