// A bound on how deeply an XML text nests, found without parsing it.
#pragma once

#include <string_view>

namespace gfx
{
// Font descriptions nest three elements deep; anything past this is refused.
constexpr int kMaxXmlDepth = 32;

// True when no element of the text lies more than `limit` elements deep. A single pass without
// recursion that never underestimates: comments, CDATA, declarations and quoted attribute
// values are skipped, every start tag that is not self-closing counts. Checked before a
// recursive parser sees the text, so a file of nested elements cannot exhaust the stack.
bool XmlDepthWithin(std::string_view text, int limit);
} // namespace gfx
