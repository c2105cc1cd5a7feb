#pragma once
// DOS wildcard matching of one name, without regard to case: * stands for
// any run of characters, ? for one character other than a dot (or none at
// the end of the name or before its dot), and a dot also matches the end of
// a name that has no extension, so *.* matches every name.

#include <string_view>

namespace platform {

bool HasDosWildcards(std::string_view pattern);
bool MatchesDosWildcard(std::string_view pattern, std::string_view name);

}  // namespace platform
