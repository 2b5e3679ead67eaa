#pragma once

#include <string>

namespace ovwlbhost {

// The files the host serves beside its page, built into the program:
// the picture ov3.gif of the page heads, ovwlb.js and ovwlb.css. Empty
// text for any other name.
const std::string& HostFile(const std::string& name);
std::string HostFileType(const std::string& name);

} // namespace ovwlbhost
