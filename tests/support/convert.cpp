#include "support/convert.h"

#include "frame/driver.h"
#include "frame/fatal.h"

ConversionRun convertInProcess(const std::vector<uint8_t>& image,
                               const std::vector<std::string>& switches) {
    ConversionRun run;
    try {
        run.smf = convertInMemory(image, switches, Conversion::Limits{}, run.out, run.err);
        run.smfError = readSmf(run.smf, run.file);
    } catch (const FatalError& failure) {
        run.status = failure.status;
        run.message = failure.message;
    }
    return run;
}
