/*
 * Runs the converter inside the test process, whole or only its common section, and turns the
 * outcome into plain values that a test can compare. convertInProcess and failureOf catch a
 * FatalError and hand it back as data, while runMakeCommon lets it through to its caller.
 */
#include "support/convert.h"

#include <gtest/gtest.h>

#include "base/fatal.h"
#include "cli/driver.h"
#include "cli/switches.h"
#include "smf/outbuf.h"
#include "support/zmd_builder.h"
#include "zmd/container.h"

ConversionRun convertInProcess(const std::vector<uint8_t>& image,
                               const std::vector<std::string>& switches) {
    ConversionRun run;
    try {
        // A failure here skips both assignments, so smf and smfError stay empty. An empty smfError
        // therefore means a sound file only when status is 0.
        run.smf = convertInMemory(image, switches, tovo::Limits{}, run.out, run.err, &run.memory);
        run.smfError = readSmf(run.smf, run.file);
    } catch (const FatalError& failure) {
        run.status = failure.status;
        run.message = failure.message;
    }
    return run;
}

ConversionRun runOneTrack(const std::vector<uint8_t>& bytes,
                          const std::vector<std::string>& switches, const ZmdTrackRecord& record) {
    ZmdBuilder b;
    b.track(record).bytes(bytes).end();
    return convertInProcess(b.build(), switches);
}

// One table serves the whole process, so what one test leaves in it is still there for the next.
AllocationTable& scratchMemory() {
    static AllocationTable table;
    return table;
}

FatalError failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FatalError& failure) {
        return failure;
    }
    ADD_FAILURE() << "the action did not fail";
    return FatalError{tovo::Status::ok, ""};
}

CommonRun runMakeCommon(const std::vector<uint8_t>& image, const Switches& switches, bool english) {
    CommonRun run;
    SwitchState table;
    table.set('x', 0);
    for (auto [letter, value] : switches) table.set(letter, value);
    run.c.options = conversionOptions(table);
    if (english) run.c.texts.language = tovo::Language::english;
    run.c.zbuf = zbufOf(image);
    initSongWork(run.c.song);
    readZmdHeader(run.c.zbuf, run.c.header);
    takeHeaderValues(run.c.header, run.c.song);
    run.c.conductor.chunk = trackedAlloc(*run.c.memory, 16384, "MTrk[0] tovo");
    run.result = makeCommon(run.c, run.c.options.exclusiveSpacing);
    run.out = run.c.texts.out;
    // A track chunk is a 4-byte id, a 4-byte length and then the events: a length of 20 puts them
    // at bytes 8 to 27.
    int32_t length = static_cast<int32_t>(getU32(run.c.conductor.chunk, 4));
    run.events = formatEvents(parseEvents(run.c.conductor.chunk, 8, 8 + length).events);
    return run;
}
