// Our own code reading a string past its end through the C library: strtol of digits with no
// terminator after them, which AddressSanitizer reports under strict_string_checks. Run with the
// suppressions the sanitizer build's tests run with, it must still be reported: they name a
// system library, not this kind of report.

#include <cstdlib>
#include <cstring>

int main() {
    char* digits = static_cast<char*>(std::malloc(4));
    std::memcpy(digits, "1234", 4);
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    std::free(digits);
    return value == 1234 ? 0 : 1;
}
