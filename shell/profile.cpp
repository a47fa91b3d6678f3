/*
 * Holds the profile in effect, starting with the program's, and passes its kind set to the engine.
 */
#include "profile.h"

namespace {
const ProgramProfile* g_profile = &kProgramProfile;
}  // namespace

const ProgramProfile& Profile() { return *g_profile; }

void SetProfile(const ProgramProfile* profile) {
    g_profile = profile ? profile : &kProgramProfile;
    SetKindSet(g_profile->kinds);
}
