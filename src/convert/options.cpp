/*
 * Checks the settings of a conversion and ends the run at the first value that is out of range.
 * Three checks stand alone, so that a single switch value can be tested; checkOptions calls them
 * first and then tests the remaining fields, reporting a bad one by its name and value.
 */
#include "convert/options.h"

#include "base/fatal.h"
#include "base/texts.h"

namespace {

// The switch table's code for a switch given without a number.
constexpr int32_t kGivenWithoutNumber = -2;

// A field that no switch of the command can set to its value.
void refuseIf(bool refused, const char* field, int64_t value) {
    if (refused)
        fatalExit(tovo::Status::badSetting, texts::optionOutOfRange, field,
                  static_cast<long long>(value));
}

bool numberOrGiven(int32_t value) {
    // 0 and up pass, and so does -2; -1 and anything below -2 are refused.
    return value >= 0 || value == kGivenWithoutNumber;
}

}  // namespace

void checkZmsVersion(int32_t version) {
    if (version != 2 && version != 3) fatalExit(tovo::Status::badSetting, texts::vSwitchInvalid);
}

void checkTimer(int32_t timer) {
    if (timer < 0 || timer > 2) fatalExit(tovo::Status::badSetting, texts::tSwitchInvalid);
}

void checkExclusiveSpacing(int32_t spacing) {
    // Zero is a valid spacing; only negative values are refused.
    if (spacing < 0) fatalExit(tovo::Status::badSetting, texts::xSwitchNeedsDelta);
}

// In the order the command checks its switches, then the rest.
void checkOptions(const Options& options) {
    // The first failing check ends the run, so this order decides which message appears when
    // several values are wrong.
    checkZmsVersion(static_cast<int32_t>(options.zmsVersion));
    checkTimer(static_cast<int32_t>(options.timer));
    checkExclusiveSpacing(options.exclusiveSpacing);
    tovo::LoopMode loop = options.loopMode;
    // A cast can give an enum a number it has no name for, so each accepted value is compared by
    // name.
    refuseIf(loop != tovo::LoopMode::repeat && loop != tovo::LoopMode::marked &&
                 loop != tovo::LoopMode::dropped,
             "loopMode (-l)", static_cast<int64_t>(loop));
    // No switch repeats a section no times: -l0 drops it.
    refuseIf(loop == tovo::LoopMode::repeat && options.loopPasses < 1, "loopPasses (-l)",
             options.loopPasses);
    refuseIf(!numberOrGiven(options.fadeSpeed), "fadeSpeed (-f)", options.fadeSpeed);
    refuseIf(options.keyOffSuppress < 0, "keyOffSuppress (-r)", options.keyOffSuppress);
    tovo::InitCodes init = options.initCodes;
    refuseIf(init != tovo::InitCodes::none && init != tovo::InitCodes::bendRange &&
                 init != tovo::InitCodes::all,
             "initCodes (-i)", static_cast<int64_t>(init));
    // The spacing matters only for the whole set; with other choices a negative one passes, and
    // initCodeSpacing ignores it.
    refuseIf(init == tovo::InitCodes::all && options.initSpacing < 0, "initSpacing (-i)",
             options.initSpacing);
    refuseIf(
        options.language != tovo::Language::japanese && options.language != tovo::Language::english,
        "language", static_cast<int64_t>(options.language));
    refuseIf(options.textEncoding != tovo::TextEncoding::utf8 &&
                 options.textEncoding != tovo::TextEncoding::cp932 &&
                 options.textEncoding != tovo::TextEncoding::ascii,
             "textEncoding", static_cast<int64_t>(options.textEncoding));
    // The entries are bytes, so 2 to 255 can occur; the first of these is the one reported.
    for (uint8_t converted : options.channelMask) refuseIf(converted > 1, "channelMask", converted);
}

int32_t initCodeSpacing(const Options& options) {
    // A spacing of 5 left beside bendRange still gives 0.
    return options.initCodes == tovo::InitCodes::all ? options.initSpacing : 0;
}
