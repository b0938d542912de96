#pragma once

// Without TZ in the environment glibc looks at /etc/localtime on disk at every local-time
// conversion, which is most of the cost of reading a timestamp. Naming the same system zone
// in TZ makes it read the file once. A zone changed while the program runs is then seen only
// at the next start. Call before any thread exists (setenv is not thread-safe).
void PinLocalTimeZone();
