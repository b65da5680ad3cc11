// The system's reason for a failed file operation, in both forms of the
// console's texts: the English one of the C library, and the one of the
// user's message locale where it is Japanese and the C library has the
// translation, turned into cp932 like every other text of the program.
#pragma once
#include <string>

struct SystemReason {
    std::string ja;  // cp932; the English reason where no Japanese one is to be had
    std::string en;
};

SystemReason systemReason(int error);
