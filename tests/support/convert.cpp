#include "support/convert.h"

#include "frame/console.h"
#include "frame/driver.h"
#include "frame/fatal.h"
#include "frame/switches.h"
#include "support/zmd_builder.h"

ConversionRun convertInProcess(const std::vector<uint8_t>& image,
                               const std::vector<std::string>& switches) {
    ConversionRun run;
    resetProcessState();
    console().captureOut = &run.out;
    console().captureErr = &run.err;
    std::vector<std::string> words{"tovo"};
    words.insert(words.end(), switches.begin(), switches.end());
    words.push_back("song.zmd");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    try {
        parseArguments(static_cast<int>(words.size()), argv.data());
        applySwitchDefaults();
        Conversion conversion;
        conversion.zbuf = zbufOf(image);
        run.smf = convertImage(conversion);
        run.smfError = readSmf(run.smf, run.file);
    } catch (const FatalError& failure) {
        run.status = failure.status;
        run.message = failure.message;
    }
    console().captureOut = nullptr;
    console().captureErr = nullptr;
    return run;
}
