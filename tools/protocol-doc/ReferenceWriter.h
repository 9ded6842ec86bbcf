#pragma once
// Merges what the code says of every protocol (its fields, their order, types and whether they are
// required, the error texts and numbers) with the hand-written meanings into the protocol reference, a
// Markdown text. Every disagreement between the two is a problem: a protocol or field without its meaning,
// a meaning for a protocol or field the code does not have, a quoted error text the plug-in never sends, a
// number the code does not name. The generator's main thread.
#include <string>
#include <vector>

#include "tools/protocol-doc/CodeFacts.h"
#include "tools/protocol-doc/MeaningsFile.h"

// The reference; problems gets one line per disagreement (the text is then not to be used).
std::string WriteReference(const Meanings& meanings, const CodeFacts& facts,
                           std::vector<std::string>& problems);
