// A write that the encoders must refuse as a fault of the converter: the
// debug and fuzz builds stop at once, the others end the conversion with
// the internal status and a message that names what was refused.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/fatal.h"

inline void expectRefusedAsAFault(const std::function<void()>& write, const std::string& what) {
#if !defined(NDEBUG) || defined(TOVO_HARD_CHECKS)
    EXPECT_DEATH(write(), what);
#else
    try {
        write();
        ADD_FAILURE() << "no failure";
    } catch (const FatalError& failure) {
        EXPECT_EQ(failure.status, tovo::Status::invalidData);
        EXPECT_NE(failure.message.find(what), std::string::npos) << failure.message;
    }
#endif
}
