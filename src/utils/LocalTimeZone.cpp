/*
 * Points TZ at the system zone file, but only when TZ is unset.
 */
#include "utils/LocalTimeZone.h"

#include <cstdlib>

void PinLocalTimeZone() {
    if (std::getenv("TZ") == nullptr)
        ::setenv("TZ", ":/etc/localtime", 0);
}
