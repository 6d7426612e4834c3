#pragma once

#include <string>
#include <vector>

namespace kvx {

class ReferenceLibrary;
class ReferenceSet;
class SettingsStore;

// Which library references are shown under the traces, kept in the settings
// ("ShownReferences": their file names, one per line, in their slots' order)
// so that a new window shows them again.
std::vector<std::string> readShownReferences(SettingsStore& settings);
// False when the settings could not be written.
bool rememberShownReferences(SettingsStore& settings, const ReferenceSet& shown);
// Shows the kept references that the library still holds; the others are
// left out without a word, as the next change of the shown ones forgets them.
void restoreShownReferences(SettingsStore& settings, const ReferenceLibrary& library, ReferenceSet& shown);

}  // namespace kvx
