#pragma once
// The time of a public web site, read from the Date header of a HEAD response and shifted to UTC+8.
// Setting "time.web_host": host or host:port of the site (https); empty, nothing is asked.
#include <string>

#include "time/DateTime.h"

namespace numerge::time {

class NetDateTime {
public:
    // Blocks the caller until the answer arrives or fails (at most the transfer timeout). The minimum
    // date-time when no answer came (no site configured, no network, an error status); the minimum
    // plus 8 hours when the answer's date cannot be read.
    static DateTime GetBeijingTime();
    // Exactly "ddd, dd MMM yyyy HH:mm:ss GMT" (English names, day of the week matching the date);
    // on failure gmtTime is the minimum date-time and the result false.
    static bool GMTStrParse(const std::string& gmtStr, DateTime& gmtTime);
};

}  // namespace numerge::time
