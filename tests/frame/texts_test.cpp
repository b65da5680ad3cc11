// Every console text is stored as cp932 bytes; this decodes each one and
// compares it with its readable form, so that a mistyped escape shows up as a
// wrong character rather than as garbage on a user's console.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "base/texts.h"

namespace {

// Decodes cp932 bytes into UTF-8; a byte sequence that is not valid cp932
// yields a marker text that no expected form contains.
std::string decodeCp932(const std::string& bytes) {
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return "<no CP932 converter>";
    std::string input = bytes;
    std::string output(bytes.size() * 4 + 16, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1) || inLeft != 0) return "<invalid cp932>";
    output.resize(output.size() - outLeft);
    return output;
}

struct TextCase {
    const char* name;
    const char* bytes;
    const char* readable;  // UTF-8
};

const TextCase kTexts[] = {
    {"mallocFailedIn", texts::mallocFailedIn, "malloc failed in \"%s\".\n"},
    {"mallocFailed", texts::mallocFailed, "malloc failed.\n"},
    {"reallocFailedIn", texts::reallocFailedIn, "realloc failed in \"%s\".\n"},
    {"reallocFailed", texts::reallocFailed, "realloc failed.\n"},
    {"memoryLeakFound", texts::memoryLeakFound, "MEMORY LEAK FOUND: malloced table search failed.\n(%p [%c]%s)\n"},
    {"blocksStillAllocated", texts::blocksStillAllocated, "%d memory blocks are still allocated.\n"},
    {"brokenZmd", texts::brokenZmd, "Error: broken ZMD file: position %lld lies outside the loaded image.\n"},
    {"code3Error", texts::code3Error, "err in Code3(p2=%d)\n"},
    {"remarksLeftOut", texts::remarksLeftOut, "\n(further remarks are left out)\n"},
    {"dataByteFault", texts::dataByteFault, "Error: a channel message would carry the data byte %.2X; conversion stopped.\n"},
    {"bendRangeNotSet", texts::bendRangeNotSet, "\nピッチベンドはベンドレンジ12を前提にしていますが、SMFにその設定がありません。GM音源で正しく鳴らすには -i0 を用いて下さい.\n"},
    {"deltaTooLarge", texts::deltaTooLarge, "Error: delta time %d does not fit a variable-length number (the song is too long for an SMF).\n"},
    {"chunkIncomplete", texts::chunkIncomplete, "Error: track buffer %d holds no complete MTrk chunk.\n"},
    {"writeBeforeBuffer", texts::writeBeforeBuffer, "Error: write before the start of a track buffer.\n"},
    {"bufferBeyond2GiB", texts::bufferBeyond2GiB, "Error: the converted song grows beyond 2 GiB.\n"},
    {"destinationCantOpen", texts::destinationCantOpen, "%s\tError: destination file can't open."},
    {"writeFailed", texts::writeFailed, "\nファイルの書き込みに失敗しました。\n"},
    {"flushFailed", texts::flushFailed, "\nファイルのフラッシュに失敗しました。\n"},
    {"destNotSpecified", texts::destNotSpecified, "Error: destination file is not specified.\n"},
    {"fileNotFound", texts::fileNotFound, "%s\tError: file not found.\n"},
    {"readError", texts::readError, "%s\tError: read error.\n"},
    {"sourceUnreadable", texts::sourceUnreadable, "%s\tError: can't read the source: %s.\n"},
    {"sourceTooLarge", texts::sourceTooLarge, "%s\tError: the source is larger than %d MiB; no ZMD file is that large.\n"},
    {"zmdHeaderTooShort", texts::zmdHeaderTooShort, "Error: broken ZMD file: the 80-byte header is cut short (%lld bytes).\n"},
    {"zmdNegativeTrackCount", texts::zmdNegativeTrackCount, "Error: broken ZMD file: the track table gives a negative track count (%d).\n"},
    {"banner", texts::banner, "tovo v1.01 (Ovil v3β), by Q.Ximt.\n"},
    {"sourceNotSpecified", texts::sourceNotSpecified, "Error: source file is not specified.\n"},
    {"notZmdFile", texts::notZmdFile, "%s: ZMDファイルではありません。\n"},
    {"olderVersionData", texts::olderVersionData, "%s: Z-MUSIC V%dのデータです。\n"},
    {"probablyNotV3", texts::probablyNotV3, "%s: 多分Z-MUSIC V3のデータではありません。\n"},
    {"tooLongSwitches", texts::tooLongSwitches, "Warning: too long switches.\n"},
    {"tooManySources", texts::tooManySources, "Error: too many sources are specified.\n"},
    {"invalidSwitch", texts::invalidSwitch, "Error: %c: it's a invalid switch.\n"},
    {"eNoOutputFile", texts::eNoOutputFile, "Error: -e: no output file specified.\n"},
    {"eFailedToRedirect", texts::eFailedToRedirect, "Error: -e: failed to redirect.\n"},
    {"oNoZmdFile", texts::oNoZmdFile, "Error: -o: no ZMD file specidied.\n"},
    {"oEmptyName", texts::oEmptyName, "Error: -o: the file name is empty.\n"},
    {"badChannelList", texts::badChannelList, "スイッチ指定が異常です。\n"},
    {"invalidNumber", texts::invalidNumber, "invalid number.\n"},
    {"vSwitchInvalid", texts::vSwitchInvalid, "-Vスイッチの指定がおかしいです。\n"},
    {"tSwitchInvalid", texts::tSwitchInvalid, "-Tスイッチの指定がおかしいです。\n"},
    {"xSwitchNeedsDelta", texts::xSwitchNeedsDelta, "-Xスイッチにはデルタタイムの引数が必要です。\n"},
    {"v2Mode", texts::v2Mode, "V2互換で変換します。\n"},
    {"timerBMode", texts::timerBMode, "FM TIMER-Bモードで変換します。\n"},
    {"timerAMode", texts::timerAMode, "FM TIMER-Aモードで変換します。\n"},
    {"allocationEntry", texts::allocationEntry, "%p %d %s\n"},
    {"cantKeyOn", texts::cantKeyOn, "ch%d:can't keyon.\n"},
    {"tempoRange", texts::tempoRange, "Warning: tempo value(%d) must be in between 30 to 300.\n"},
    {"unknownTrackCommand", texts::unknownTrackCommand, "(err trk%d [%.2X])"},
    {"pcmMode", texts::pcmMode, "[%d PCM_MODE]"},
    {"slotSeparation", texts::slotSeparation, "[%d SLOT_SEPARATION]"},
    {"fmFeedback", texts::fmFeedback, "[%d @F]"},
    {"opmRegister", texts::opmRegister, "[%d OPM]"},
    {"gateRatio", texts::gateRatio, "[Q/@Q %d]"},
    {"songDoesNotEnd", texts::songDoesNotEnd, "Error: the song does not end within %d ticks; conversion stopped.\n"},
    {"trackRunsEndlessly", texts::trackRunsEndlessly, "Error: track %d runs its commands endlessly without time passing; conversion stopped.\n"},
    {"loopWithoutDo", texts::loopWithoutDo, "\nTrk:%d [do]がないのに[loop]があります。\n"},
    {"returnWithoutCall", texts::returnWithoutCall, "\nTrk:%d [return] without a call before it: the track ends here.\n"},
    {"makeCommonUnknown", texts::makeCommonUnknown, "makeCommon:%.2x?\n"},
    {"ppcError", texts::ppcError, "PPC ERROR\n"},
    {"titleLine", texts::titleLine, "%s%s"},
    {"titleLabel", texts::titleLabel, "TITLE:"},
    {"composerLabel", texts::composerLabel, "作曲者:"},
    {"waveNotRegistered", texts::waveNotRegistered, "未登録の波形no.%dを使おうとしました。\n"},
    {"debugUnknown", texts::debugUnknown, "[seq%d]"},
    {"commonExclusiveLength", texts::commonExclusiveLength, "Error: broken ZMD file: the exclusive message at position %lld gives the length %u.\n"},
    {"commonItemsTooDeep", texts::commonItemsTooDeep, "Error: broken ZMD file: item blocks nested deeper than %d at position %lld.\n"},
    {"commonWaitBackwards", texts::commonWaitBackwards, "Error: broken ZMD file: the wait at position %lld goes back in time.\n"},
    {"commonTooLong", texts::commonTooLong, "Error: the common section lasts more than %d ticks; conversion stopped.\n"},
    {"unpairedCutMark", texts::unpairedCutMark, "[@]が1個足りないか多すぎます。\n"},
    {"cutSystemStatus", texts::cutSystemStatus, "F?(%.2x): error!\n"},
    {"cutNoStatusBeforeStart", texts::cutNoStatusBeforeStart, "[@%.2X]err\n"},
    {"cutNoStatusInPassage", texts::cutNoStatusInPassage, "err_[%.2X]\n"},
    {"cutChunkUnreadable", texts::cutChunkUnreadable, "Warning: a track chunk does not end with its end-of-track event; no passage is cut.\n"},
};

// The usage text, an end mark, the tips text, an end mark.
const char* const kHelpLines[] = {
    // usage
    "使用法：tovo [-switches] infile[.ZMD] [outfile[.MID]]",
    "switch：-Lnum(def= L2  ) [do]～[loop] 展開回数指定",
    "\t-Fnum(def= F20 )      〃  　  展開終了時F.O.スピード指定",
    "\t-Xnum(def= X0  ) 共通コマンド部のエクスクルーシブ送信ウエイト",
    "\t-Tnum(def= T0  ) TIMER選択(T0=MIDI,T1=FM-TIMER B,T2=FM-TIMER A)",
    "\t-Vnum(def= V3  ) ZMSが想定しているZ-MUSICのバージョン指定",
    "\t-U   (def= off ) テンポ値の計算に四捨五入を用いる(def=切り捨て)",
    "\t-R   (def= off ) @Rに応じてキーオフ処理を省略する",
    "\t-I   (def= off ) ドライバが送る初期化命令も埋め込む",
    "",
    "tovo -h1 とすることで、tipsを出力します.(tovo -h1 | more)",
    nullptr,
    // tips
    "tovo tips",
    "-v2指定時の変換挙動の変化:",
    "　1.フェードイン/フェードアウトのスピード",
    "　2.波形メモリの振幅が原波形固定に",
    "　3.絶対音長１がタイ(＝OPMDRV互換)に",
    "　4.プログラムのバンクセレクト時にプログラムチェンジを送信しない",
    "　5.TIMER系スイッチのデフォルトが -t1に",
    "-v2指定でも吸収できない部分:",
    "　1.ZMDコードをZMSから直接埋め込んでいるもの",
    "　2.音長がstep < gateだった場合の挙動",
    "　3.ディレイ付き和音にオートベンドを掛けた場合の挙動",
    "",
    "FAQ:",
    "　ピッチベンドが正しく変換されない場合、-i0 もしくは -i を用いて",
    "下さい. -i 指定でZ-MUSICが演奏前に出力する初期化コードもSMFに埋め",
    "込むようになり, -i0 指定で @g12 相当のコードのみを初期化コードと",
    "して埋め込みます. GS用のZMDの変換には -i0 が便利です.",
    nullptr,
};

TEST(Texts, EveryTextDecodesToItsReadableForm) {
    for (const TextCase& text : kTexts) {
        EXPECT_EQ(decodeCp932(text.bytes), text.readable) << text.name;
    }
}

TEST(Texts, HelpLinesDecodeToTheUsageAndTipsTexts) {
    constexpr size_t expectedCount = sizeof(kHelpLines) / sizeof(kHelpLines[0]);
    ASSERT_EQ(sizeof(texts::helpLines) / sizeof(texts::helpLines[0]), expectedCount);
    for (size_t i = 0; i < expectedCount; ++i) {
        if (kHelpLines[i] == nullptr) {
            EXPECT_EQ(texts::helpLines[i], nullptr) << "line " << i;
            continue;
        }
        ASSERT_NE(texts::helpLines[i], nullptr) << "line " << i;
        EXPECT_EQ(decodeCp932(texts::helpLines[i]), kHelpLines[i]) << "line " << i;
    }
}

// A text added to texts.h without a row above would go unchecked.
TEST(Texts, EveryDeclaredTextHasARow) {
    std::ifstream file(std::string(TOVO_SOURCE_DIR) + "/src/base/texts.h");
    ASSERT_TRUE(file.good());
    std::stringstream content;
    content << file.rdbuf();
    std::string source = content.str();
    std::set<std::string> listed;
    for (const TextCase& text : kTexts) listed.insert(text.name);
    const std::regex declaration(R"(inline constexpr const char\* (\w+) =)");
    int declared = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end;
         ++it) {
        ++declared;
        EXPECT_TRUE(listed.count((*it)[1].str())) << (*it)[1].str() << " has no row";
    }
    EXPECT_GT(declared, 0);
}

}  // namespace
