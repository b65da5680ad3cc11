// Every console text of the converter, byte for byte as the console receives
// it: cp932 (Shift-JIS), with the non-ASCII bytes escaped. The readable text
// stands in the comment beside each; a test decodes every text and compares.
// Each text has an English form beside the historic one; the historic one is
// Japanese where the X68000 tool spoke Japanese, and English where it did
// already. English texts are cp932 too (ASCII, or the bytes of a song's title
// they carry), so that the command-line program converts every text for the
// terminal in one place whatever its language.
#pragma once

#include "tovo/tovo.h"

namespace texts {

struct Text {
    // One form for both languages: a text the tool printed in English already.
    constexpr explicit Text(const char* both) : ja(both), en(both) {}
    constexpr Text(const char* japanese, const char* english) : ja(japanese), en(english) {}
    const char* ja;  // the historic bytes, printed under Japanese locales
    const char* en;  // printed under every other language
};

inline const char* formIn(const Text& text, tovo::Language language) {
    return language == tovo::Language::english ? text.en : text.ja;
}

// Tracked memory
inline constexpr Text mallocFailedIn{"malloc failed in \"%s\".\n"};
inline constexpr Text mallocFailed{"malloc failed.\n"};
inline constexpr Text reallocFailedIn{"realloc failed in \"%s\".\n"};
inline constexpr Text reallocFailed{"realloc failed.\n"};
inline constexpr Text memoryLeakFound{
    "MEMORY LEAK FOUND: malloced table search failed.\n(%p [%c]%s)\n"};
inline constexpr Text blocksStillAllocated{"%d memory blocks are still allocated.\n"};

// Refusals of broken input (not in the driver's own table)
// "%s: broken ZMD file: position %lld lies outside the file.\n" without the name:
inline constexpr Text brokenZmd{
    "Error: broken ZMD file: position %lld lies outside the loaded image.\n"};

// SMF encoders and writer
inline constexpr Text code3Error{"err in Code3(p2=%d)\n"};
inline constexpr Text dataByteFault{
    "Error: a channel message would carry the data byte %.2X; conversion stopped.\n"};
inline constexpr Text metaEventFault{
    "Error: a meta event of type %.2X would carry contents no player reads; conversion "
    "stopped.\n"};
inline constexpr Text deltaTooLarge{
    "Error: delta time %d does not fit a variable-length number (the song is too long for an "
    "SMF).\n"};
inline constexpr Text chunkIncomplete{"Error: track buffer %d holds no complete MTrk chunk.\n"};
// Writes into a track buffer that no growth can serve
inline constexpr Text writeBeforeBuffer{"Error: write before the start of a track buffer.\n"};
inline constexpr Text bufferBeyond2GiB{"Error: the converted song grows beyond 2 GiB.\n"};
// Destination failures, one text per cause; the second %s is the system's
// reason (strerror), in the console's language where the C library has it.
// "%s\tError: 出力ファイルを書き込み用に開けません（%s）。\n"
inline constexpr Text destCantOpen{
    "%s\tError: \x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x97p\x82\xC9\x8AJ\x82\xAF\x82\xDC\x82\xB9"
    "\x82\xF1\x81i%s\x81j\x81"
    "B\n",
    "%s\tError: the destination can't be opened for writing: %s.\n"};
// "%s\tError: 出力ファイルを作れません（%s）。\n"
inline constexpr Text destCantCreate{
    "%s\tError: \x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8D\xEC\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81i%s\x81j\x81"
    "B\n",
    "%s\tError: the destination can't be created: %s.\n"};
// "%s\tError: 新しいファイルを出力ファイルの場所に置けません（%s）。\n"
inline constexpr Text destCantReplace{
    "%s\tError: \x90V\x82\xB5\x82\xA2\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x8F\xEA\x8F\x8A\x82\xC9\x92u\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x81i%s\x81j\x81"
    "B\n",
    "%s\tError: the new file can't take the destination's place: %s.\n"};
// "%s\tError: 出力ファイルが変換元のファイルそのものです。\n"
inline constexpr Text destIsSource{
    "%s\tError: \x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x95\xCF\x8A\xB7\x8C\xB3\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xBB\x82\xCC\x82\xE0\x82\xCC\x82\xC5\x82\xB7\x81"
    "B\n",
    "%s\tError: the destination is the source file itself.\n"};
// "%s\tError: 置き換えている間に出力ファイルが変わりました。\n"
inline constexpr Text destChanged{
    "%s\tError: \x92u\x82\xAB\x8A\xB7\x82\xA6\x82\xC4\x82\xA2\x82\xE9\x8A\xD4\x82\xC9\x8Fo\x97\xCD"
    "\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x95\xCF\x82\xED\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81"
    "B\n",
    "%s\tError: the destination changed while it was being replaced.\n"};
// "\n%s\tError: ファイルの書き込みに失敗しました（%s）。\n"
inline constexpr Text writeFailedOn{
    "\n%s\tError: \x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD\x81i%s\x81j\x81"
    "B\n",
    "\n%s\tError: writing the MIDI file failed: %s.\n"};
// "\n%s\tError: ファイルのフラッシュに失敗しました（%s）。\n"
inline constexpr Text flushFailedOn{
    "\n%s\tError: \x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x83t\x83\x89\x83"
    "b\x83V\x83\x85\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81i%s\x81j\x81"
    "B\n",
    "\n%s\tError: flushing the MIDI file failed: %s.\n"};

// File naming and loading
inline constexpr Text destNotSpecified{"Error: destination file is not specified.\n"};
inline constexpr Text fileNotFound{"%s\tError: file not found.\n"};
inline constexpr Text readError{"%s\tError: read error.\n"};
// The system's reason (strerror) fills the second %s.
inline constexpr Text sourceUnreadable{"%s\tError: can't read the source: %s.\n"};
inline constexpr Text sourceTooLarge{
    "%s\tError: the source is larger than %d MiB; no ZMD file is that large.\n"};

// ZMD container refusals (status 13)
inline constexpr Text zmdHeaderTooShort{
    "Error: broken ZMD file: the 80-byte header is cut short (%lld bytes).\n"};
inline constexpr Text zmdNegativeTrackCount{
    "Error: broken ZMD file: the track table gives a negative track count (%d).\n"};

// ---- Program frame: banner, identity check, command line, help texts ----

// Banner and identity of the source
// "tovo v1.01 (Ovil v3β), by Q.Ximt.\n"
inline constexpr Text banner{"tovo v1.01 (Ovil v3\x83\xC0), by Q.Ximt.\n"};
inline constexpr Text sourceNotSpecified{"Error: source file is not specified.\n"};
// "%s: ZMDファイルではありません。\n"
inline constexpr Text notZmdFile{
    "%s: ZMD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9"
    "\x82\xF1\x81\x42\n",
    "%s: not a ZMD file.\n"};
// "%s: Z-MUSIC V%dのデータです。\n"
inline constexpr Text olderVersionData{
    "%s: Z-MUSIC V%d\x82\xCC\x83\x66\x81\x5B\x83\x5E\x82\xC5\x82\xB7\x81\x42\n",
    "%s: this is Z-MUSIC V%d data.\n"};
// "%s: 多分Z-MUSIC V3のデータではありません。\n"
inline constexpr Text probablyNotV3{
    "%s: \x91\xBD\x95\xAAZ-MUSIC V3\x82\xCC\x83\x66\x81\x5B\x83\x5E\x82\xC5\x82\xCD\x82\xA0"
    "\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\n",
    "%s: probably not Z-MUSIC V3 data.\n"};

// Command line and switches
inline constexpr Text tooLongSwitches{"Warning: too long switches.\n"};
// The historic line, then where the second name belongs:
// "Error: too many sources are specified.\n出力ファイルの名前は -o NAME で, 複数の曲は
// --out-dir で指定して下さい.\n"
inline constexpr Text tooManySources{
    "Error: too many sources are specified.\n\x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xCD -o NAME \x82\xC5, \x95\xA1\x90\x94\x82\xCC\x8B\xC8"
    "\x82\xCD --out-dir \x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2.\n",
    "Error: too many sources are specified.\n"
    "Name the MIDI file with -o NAME; convert several songs with --out-dir.\n"};
inline constexpr Text invalidSwitch{"Error: %c: it's a invalid switch.\n",
                                    "Error: %c: not a valid switch.\n"};
inline constexpr Text eNoOutputFile{"Error: -e: no output file specified.\n"};
inline constexpr Text eFailedToRedirect{"Error: -e: failed to redirect.\n"};
inline constexpr Text oNoZmdFile{"Error: -o: no ZMD file specidied.\n",
                                 "Error: -o: no output file specified.\n"};
inline constexpr Text oEmptyName{"Error: -o: the file name is empty.\n"};
// A name that ends in a directory separator (-o dir/); %s is the name.
inline constexpr Text oNamesAFolder{"Error: -o: %s names a folder, not a file.\n"};
// The -e file would replace a file of the run or a song; %s is its name.
inline constexpr Text eIsTheSource{"Error: -e: %s is the source; it is not overwritten.\n"};
inline constexpr Text eIsTheDestination{
    "Error: -e: %s is the MIDI file of this run; it is not overwritten.\n"};
inline constexpr Text eHoldsASong{
    "Error: -e: %s holds a ZMD or MIDI file; it is not overwritten.\n"};
// "スイッチ指定が異常です。\n"
inline constexpr Text badChannelList{
    "\x83\x58\x83\x43\x83\x62\x83\x60\x8E\x77\x92\xE8\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7"
    "\x81\x42\n",
    "Malformed channel list of -p or -m.\n"};
inline constexpr Text invalidNumber{"invalid number.\n"};
// "-Vスイッチの指定がおかしいです。\n"
inline constexpr Text vSwitchInvalid{
    "-V\x83\x58\x83\x43\x83\x62\x83\x60\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x82\xA8\x82\xA9\x82\xB5"
    "\x82\xA2\x82\xC5\x82\xB7\x81\x42\n",
    "The -V switch is invalid (2 or 3).\n"};
// "-Tスイッチの指定がおかしいです。\n"
inline constexpr Text tSwitchInvalid{
    "-T\x83\x58\x83\x43\x83\x62\x83\x60\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x82\xA8\x82\xA9\x82\xB5"
    "\x82\xA2\x82\xC5\x82\xB7\x81\x42\n",
    "The -T switch is invalid (0, 1 or 2).\n"};
// "-Xスイッチにはデルタタイムの引数が必要です。\n"
inline constexpr Text xSwitchNeedsDelta{
    "-X\x83\x58\x83\x43\x83\x62\x83\x60\x82\xC9\x82\xCD\x83\x66\x83\x8B\x83\x5E\x83\x5E\x83\x43"
    "\x83\x80\x82\xCC\x88\xF8\x90\x94\x82\xAA\x95\x4B\x97\x76\x82\xC5\x82\xB7\x81\x42\n",
    "The -X switch needs a delta time.\n"};
// A field of the library's options that no switch of the command can give:
// "オプション%s=%lldはスイッチでは指定できない値です。\n"
inline constexpr Text optionOutOfRange{
    "\x83I\x83v\x83V\x83\x87\x83\x93%s=%lld\x82\xCD\x83X\x83"
    "C\x83"
    "b\x83`\x82\xC5\x82\xCD"
    "\x8Ew\x92\xE8\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x92l\x82\xC5\x82\xB7\x81"
    "B\n",
    "Error: option %s=%lld is a value no switch gives.\n"};
// "V2互換で変換します。\n"
inline constexpr Text v2Mode{
    "V2\x8C\xDD\x8A\xB7\x82\xC5\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x81\x42\n",
    "Converting compatibly with V2.\n"};
// "FM TIMER-Bモードで変換します。\n"
inline constexpr Text timerBMode{
    "FM TIMER-B\x83\x82\x81\x5B\x83\x68\x82\xC5\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x81\x42\n",
    "Converting in FM TIMER-B mode.\n"};
// "FM TIMER-Aモードで変換します。\n"
inline constexpr Text timerAMode{
    "FM TIMER-A\x83\x82\x81\x5B\x83\x68\x82\xC5\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x81\x42\n",
    "Converting in FM TIMER-A mode.\n"};

// Allocation report line
inline constexpr Text allocationEntry{"%p %d %s\n"};

// The usage text, an end mark, the tips text, an end mark: printText prints
// from the start of its text to the next end mark, one line end after each line.
inline constexpr Text helpLines[] = {
    // "使用法：tovo [-switches] infile[.ZMD] [-o outfile[.MID]]": the MIDI
    // file is named with -o; a second name on its own is refused.
    Text{"\x8E\x67\x97\x70\x96\x40\x81\x46tovo [-switches] infile[.ZMD] [-o outfile[.MID]]",
         "Usage: tovo [-switches] infile[.ZMD] [-o outfile[.MID]]"},
    // "switch：-Lnum(def= L2  ) [do]～[loop] 展開回数指定"
    Text{
        "switch\x81\x46-Lnum(def= L2  ) [do]\x81\x60[loop] \x93\x57\x8A\x4A\x89\xF1\x90\x94\x8E\x77"
        "\x92\xE8",
        "switch: -Lnum(def= L2  ) how often a [do]~[loop] section is played"},
    // "\t-Fnum(def= F20 )      〃  　  展開終了時F.O.スピード指定"
    Text{"\t-Fnum(def= F20 )      \x81\x56  \x81\x40  \x93\x57\x8A\x4A\x8F\x49\x97\xB9\x8E\x9E"
         "F.O."
         "\x83\x58\x83\x73\x81\x5B\x83\x68\x8E\x77\x92\xE8",
         "\t-Fnum(def= F20 )      ditto: fade-out speed after the last pass"},
    // "\t-Xnum(def= X0  ) 共通コマンド部のエクスクルーシブ送信ウエイト"
    Text{"\t-Xnum(def= X0  ) "
         "\x8B\xA4\x92\xCA\x83\x52\x83\x7D\x83\x93\x83\x68\x95\x94\x82\xCC\x83\x47"
         "\x83\x4E\x83\x58\x83\x4E\x83\x8B\x81\x5B\x83\x56\x83\x75\x91\x97\x90\x4D\x83\x45\x83\x47"
         "\x83\x43\x83\x67",
         "\t-Xnum(def= X0  ) wait before each exclusive of the common section"},
    // "\t-Tnum(def= T0  ) TIMER選択(T0=MIDI,T1=FM-TIMER B,T2=FM-TIMER A)"
    Text{"\t-Tnum(def= T0  ) TIMER\x91\x49\x91\xF0(T0=MIDI,T1=FM-TIMER B,T2=FM-TIMER A)",
         "\t-Tnum(def= T0  ) timer (T0=MIDI,T1=FM-TIMER B,T2=FM-TIMER A)"},
    // "\t-Vnum(def= V3  ) ZMSが想定しているZ-MUSICのバージョン指定"
    Text{"\t-Vnum(def= V3  ) "
         "ZMS\x82\xAA\x91\x7A\x92\xE8\x82\xB5\x82\xC4\x82\xA2\x82\xE9Z-MUSIC\x82\xCC"
         "\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x8E\x77\x92\xE8",
         "\t-Vnum(def= V3  ) the Z-MUSIC version the ZMS was written for"},
    // "\t-U   (def= off ) テンポ値の計算に四捨五入を用いる(def=切り捨て)"
    Text{"\t-U   (def= off ) "
         "\x83\x65\x83\x93\x83\x7C\x92\x6C\x82\xCC\x8C\x76\x8E\x5A\x82\xC9\x8E\x6C"
         "\x8E\xCC\x8C\xDC\x93\xFC\x82\xF0\x97\x70\x82\xA2\x82\xE9(def="
         "\x90\xD8\x82\xE8\x8E\xCC\x82\xC4"
         ")",
         "\t-U   (def= off ) round tempo values (def=truncate)"},
    // "\t-R   (def= off ) @Rに応じてキーオフ処理を省略する"
    Text{"\t-R   (def= off ) "
         "@R\x82\xC9\x89\x9E\x82\xB6\x82\xC4\x83\x4C\x81\x5B\x83\x49\x83\x74\x8F\x88"
         "\x97\x9D\x82\xF0\x8F\xC8\x97\xAA\x82\xB7\x82\xE9",
         "\t-R   (def= off ) leave out key-offs as @R asks"},
    // "\t-I   (def= off ) ドライバが送る初期化命令も埋め込む"
    Text{"\t-I   (def= off ) "
         "\x83\x68\x83\x89\x83\x43\x83\x6F\x82\xAA\x91\x97\x82\xE9\x8F\x89\x8A\xFA"
         "\x89\xBB\x96\xBD\x97\xDF\x82\xE0\x96\x84\x82\xDF\x8D\x9E\x82\xDE",
         "\t-I   (def= off ) also embed the initialisation the driver sends"},
    Text{"", ""},
    // "tovo -h1 とすることで、tipsを出力します.(tovo -h1 | more)"
    Text{"tovo -h1 "
         "\x82\xC6\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xC5\x81\x41tips\x82\xF0\x8F\x6F\x97\xCD"
         "\x82\xB5\x82\xDC\x82\xB7.(tovo -h1 | more)",
         "tovo -h1 prints the tips.(tovo -h1 | more)"},
    // "tovo --help で、すべてのスイッチと例を出力します."
    Text{"tovo --help \x82\xC5\x81"
         "A\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x83X\x83"
         "C\x83"
         "b\x83`\x82\xC6\x97\xE1\x82\xF0\x8Fo\x97\xCD\x82\xB5\x82\xDC\x82\xB7.",
         "tovo --help prints every switch and examples."},
    Text{nullptr},
    Text{"tovo tips", "tovo tips"},
    // "-v2指定時の変換挙動の変化:"
    Text{"-v2\x8E\x77\x92\xE8\x8E\x9E\x82\xCC\x95\xCF\x8A\xB7\x8B\x93\x93\xAE\x82\xCC\x95\xCF\x89"
         "\xBB:",
         "What changes with -v2:"},
    // "　1.フェードイン/フェードアウトのスピード"
    Text{"\x81\x40"
         "1.\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x43\x83\x93/\x83\x74\x83\x46\x81\x5B"
         "\x83\x68\x83\x41\x83\x45\x83\x67\x82\xCC\x83\x58\x83\x73\x81\x5B\x83\x68",
         "  1.the speed of fade-ins and fade-outs"},
    // "　2.波形メモリの振幅が原波形固定に"
    Text{"\x81\x40"
         "2.\x94\x67\x8C\x60\x83\x81\x83\x82\x83\x8A\x82\xCC\x90\x55\x95\x9D\x82\xAA\x8C\xB4"
         "\x94\x67\x8C\x60\x8C\xC5\x92\xE8\x82\xC9",
         "  2.wave-memory amplitudes stay those of the original wave"},
    // "　3.絶対音長１がタイ(＝OPMDRV互換)に"
    Text{"\x81\x40"
         "3.\x90\xE2\x91\xCE\x89\xB9\x92\xB7\x82\x50\x82\xAA\x83\x5E\x83\x43(\x81\x81OPMDRV"
         "\x8C\xDD\x8A\xB7)\x82\xC9",
         "  3.an absolute length of 1 becomes a tie (as OPMDRV did)"},
    // "　4.プログラムのバンクセレクト時にプログラムチェンジを送信しない"
    Text{"\x81\x40"
         "4.\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xCC\x83\x6F\x83\x93\x83\x4E\x83\x5A"
         "\x83\x8C\x83\x4E\x83\x67\x8E\x9E\x82\xC9\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x83\x60"
         "\x83\x46\x83\x93\x83\x57\x82\xF0\x91\x97\x90\x4D\x82\xB5\x82\xC8\x82\xA2",
         "  4.no program change is sent with a bank select"},
    // "　5.TIMER系スイッチのデフォルトが -t1に"
    Text{"\x81\x40"
         "5.TIMER\x8C\x6E\x83\x58\x83\x43\x83\x62\x83\x60\x82\xCC\x83\x66\x83\x74\x83\x48"
         "\x83\x8B\x83\x67\x82\xAA -t1\x82\xC9",
         "  5.the timer switch defaults to -t1"},
    // "-v2指定でも吸収できない部分:"
    Text{"-v2\x8E\x77\x92\xE8\x82\xC5\x82\xE0\x8B\x7A\x8E\xFB\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x95"
         "\x94"
         "\x95\xAA:",
         "What even -v2 cannot make up for:"},
    // "　1.ZMDコードをZMSから直接埋め込んでいるもの"
    Text{"\x81\x40"
         "1.ZMD\x83\x52\x81\x5B\x83\x68\x82\xF0ZMS\x82\xA9\x82\xE7\x92\xBC\x90\xDA\x96\x84"
         "\x82\xDF\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xE9\x82\xE0\x82\xCC",
         "  1.ZMD code embedded directly in the ZMS"},
    // "　2.音長がstep < gateだった場合の挙動"
    Text{"\x81\x40"
         "2.\x89\xB9\x92\xB7\x82\xAAstep < gate\x82\xBE\x82\xC1\x82\xBD\x8F\xEA\x8D\x87"
         "\x82\xCC\x8B\x93\x93\xAE",
         "  2.notes whose step is shorter than their gate"},
    // "　3.ディレイ付き和音にオートベンドを掛けた場合の挙動"
    Text{"\x81\x40"
         "3.\x83\x66\x83\x42\x83\x8C\x83\x43\x95\x74\x82\xAB\x98\x61\x89\xB9\x82\xC9\x83\x49"
         "\x81\x5B\x83\x67\x83\x78\x83\x93\x83\x68\x82\xF0\x8A\x7C\x82\xAF\x82\xBD\x8F\xEA\x8D\x87"
         "\x82\xCC\x8B\x93\x93\xAE",
         "  3.auto-bend on a chord with a delay"},
    Text{"", ""},
    Text{"FAQ:", "FAQ:"},
    // "　ピッチベンドが正しく変換されない場合、-i0 もしくは -i を用いて"
    Text{"\x81\x40\x83\x73\x83\x62\x83\x60\x83\x78\x83\x93\x83\x68\x82\xAA\x90\xB3\x82\xB5\x82\xAD"
         "\x95\xCF\x8A\xB7\x82\xB3\x82\xEA\x82\xC8\x82\xA2\x8F\xEA\x8D\x87\x81\x41-i0 "
         "\x82\xE0\x82\xB5"
         "\x82\xAD\x82\xCD -i \x82\xF0\x97\x70\x82\xA2\x82\xC4",
         "  If pitch bends come out wrong, use -i0 or -i."},
    // "下さい. -i 指定でZ-MUSICが演奏前に出力する初期化コードもSMFに埋め"
    Text{"\x89\xBA\x82\xB3\x82\xA2. -i "
         "\x8E\x77\x92\xE8\x82\xC5Z-MUSIC\x82\xAA\x89\x89\x91\x74\x91\x4F"
         "\x82\xC9\x8F\x6F\x97\xCD\x82\xB7\x82\xE9\x8F\x89\x8A\xFA\x89\xBB\x83\x52\x81\x5B\x83\x68"
         "\x82\xE0SMF\x82\xC9\x96\x84\x82\xDF",
         "With -i the SMF also holds the initialisation codes that Z-MUSIC sends"},
    // "込むようになり, -i0 指定で @g12 相当のコードのみを初期化コードと"
    Text{"\x8D\x9E\x82\xDE\x82\xE6\x82\xA4\x82\xC9\x82\xC8\x82\xE8, -i0 \x8E\x77\x92\xE8\x82\xC5 "
         "@g12 "
         "\x91\x8A\x93\x96\x82\xCC\x83\x52\x81\x5B\x83\x68\x82\xCC\x82\xDD\x82\xF0\x8F\x89\x8A\xFA"
         "\x89\xBB\x83\x52\x81\x5B\x83\x68\x82\xC6",
         "before it plays; with -i0 only the codes of @g12 are embedded as"},
    // "して埋め込みます. GS用のZMDの変換には -i0 が便利です."
    Text{"\x82\xB5\x82\xC4\x96\x84\x82\xDF\x8D\x9E\x82\xDD\x82\xDC\x82\xB7. GS\x97\x70\x82\xCCZMD"
         "\x82\xCC\x95\xCF\x8A\xB7\x82\xC9\x82\xCD -i0 \x82\xAA\x95\xD6\x97\x98\x82\xC5\x82\xB7.",
         "initialisation. -i0 is handy for ZMD files made for GS."},
    Text{nullptr},
};

// The tick loop and the track commands
// After the hundredth remark of a run, once:
inline constexpr Text remarksLeftOut{"\n(further remarks are left out)\n"};
inline constexpr Text cantKeyOn{"ch%d:can't keyon.\n",
                                "ch%d: can\'t key on (sixteen notes sound already).\n"};
inline constexpr Text tempoRange{"Warning: tempo value(%d) must be in between 30 to 300.\n",
                                 "Warning: tempo value(%d) must be between 30 and 300.\n"};
inline constexpr Text unknownTrackCommand{"(err trk%d [%.2X])"};
inline constexpr Text pcmMode{"[%d PCM_MODE]"};
inline constexpr Text slotSeparation{"[%d SLOT_SEPARATION]"};
inline constexpr Text fmFeedback{"[%d @F]"};
inline constexpr Text opmRegister{"[%d OPM]"};
inline constexpr Text gateRatio{"[Q/@Q %d]"};
// After a song that bends without -i or -i0:
// "\nピッチベンドはベンドレンジ12を前提にしていますが、SMFにその設定がありません。GM音源で正しく鳴らすには -i0 を用いて下さい.\n"
inline constexpr Text bendRangeNotSet{
    "\n\x83s\x83"
    "b\x83`\x83x\x83\x93\x83h\x82\xCD\x83x\x83\x93\x83h\x83\x8C\x83\x93\x83W12\x82\xF0"
    "\x91O\x92\xF1\x82\xC9\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x82\xAA\x81"
    "ASMF\x82\xC9\x82\xBB"
    "\x82\xCC\x90\xDD\x92\xE8\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "BGM\x89\xB9\x8C\xB9"
    "\x82\xC5\x90\xB3\x82\xB5\x82\xAD\x96\xC2\x82\xE7\x82\xB7\x82\xC9\x82\xCD -i0 \x82\xF0\x97p\x82"
    "\xA2\x82\xC4\x89\xBA\x82\xB3\x82\xA2.\n",
    "\nThe pitch bends assume a bend range of 12, which the SMF does not set. Use -i0 to play them "
    "right on a GM instrument.\n"};
// Refusals of songs that would never end (status 14)
inline constexpr Text songDoesNotEnd{
    "Error: the song does not end within %d ticks; conversion stopped.\n"};
inline constexpr Text trackRunsEndlessly{
    "Error: track %d runs its commands endlessly without time passing; conversion stopped.\n"};
// "エラー: 曲の%dティック目で変換の作業量が上限に達したため、変換を中止しました。\n"
inline constexpr Text workLimitReached{
    "\x83G\x83\x89\x81[: \x8B\xC8\x82\xCC%d\x83"
    "e\x83"
    "B\x83"
    "b\x83N\x96\xDA\x82\xC5\x95\xCF\x8A\xB7\x82\xCC\x8D\xEC\x8B\xC6\x97\xCA\x82\xAA\x8F\xE3\x8C\xC0"
    "\x82\xC9\x92"
    "B\x82\xB5\x82\xBD\x82\xBD\x82\xDF\x81"
    "A\x95\xCF\x8A\xB7\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B\n",
    "Error: the conversion reached its work limit at tick %d of the song; conversion stopped.\n"};

// Second command bank: jumps, loop expansion
// "\nTrk:%d [do]がないのに[loop]があります。\n"
inline constexpr Text loopWithoutDo{
    "\nTrk:%d [do]\x82\xAA\x82\xC8\x82\xA2\x82\xCC\x82\xC9[loop]\x82\xAA\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB7\x81"
    "B\n",
    "\nTrk:%d [loop] without [do].\n"};
inline constexpr Text returnWithoutCall{
    "\nTrk:%d [return] without a call before it: the track ends here.\n"};

// ---- Common section, wave memory, debug command ----
inline constexpr Text makeCommonUnknown{"makeCommon:%.2x?\n"};
inline constexpr Text ppcError{"PPC ERROR\n"};
// The title as it is printed: the label (or nothing), then the text.
inline constexpr Text titleLine{"%s%s"};
inline constexpr const char* titleLabel = "TITLE:";
// What stands for the rest of a song's text cut on the console: "…"
inline constexpr Text songTextCut{"\x81\x63", "..."};

// "作曲者:" (a title that starts with it is printed without the label)
inline constexpr const char* composerLabel = "\x8D\xEC\x8B\xC8\x8E\xD2:";

// "未登録の波形no.%dを使おうとしました。\n"
inline constexpr Text waveNotRegistered{
    "\x96\xA2\x93o\x98^\x82\xCC\x94g\x8C`no.%d\x82\xF0\x8Eg\x82\xA8\x82\xA4\x82\xC6\x82\xB5"
    "\x82\xDC\x82\xB5\x82\xBD\x81"
    "B\n",
    "The song uses wave no.%d, which it does not define.\n"};
inline constexpr Text debugUnknown{"[seq%d]"};
// A key signature (header or debug command) that names no key is left out:
// "調号(sf=%d, mi=%d)は範囲外なので書き込みません。\n"
inline constexpr Text keySignatureLeftOut{
    "\x92\xB2\x8D\x86(sf=%d, mi=%d)\x82\xCD\x94\xCD\x88\xCD\x8AO\x82\xC8\x82\xCC\x82\xC5"
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB9\x82\xF1\x81"
    "B\n",
    "Warning: key signature (sf=%d, mi=%d) names no key (sf -7..7, mi 0 or 1): left out.\n"};
// Refusals of a broken common section (status 13) and of one that lasts
// longer than any song (status 14)
inline constexpr Text commonExclusiveLength{
    "Error: broken ZMD file: the exclusive message at position %lld gives the length %u.\n"};
inline constexpr Text commonItemsTooDeep{
    "Error: broken ZMD file: item blocks nested deeper than %d at position %lld.\n"};
inline constexpr Text commonWaitBackwards{
    "Error: broken ZMD file: the wait at position %lld goes back in time.\n"};
inline constexpr Text commonTooLong{
    "Error: the common section lasts more than %d ticks; conversion stopped.\n"};
// "エラー: -i%dでは初期化命令に%lldティックかかり、曲が%dティック以内に始まらないため、変換を中止しました。\n"
inline constexpr Text initSpacingTooLong{
    "\x83G\x83\x89\x81[: -i%d\x82\xC5\x82\xCD\x8F\x89\x8A\xFA\x89\xBB\x96\xBD\x97\xDF\x82\xC9%lld\x83"
    "e\x83"
    "B\x83"
    "b\x83N\x82\xA9\x82\xA9\x82\xE8\x81"
    "A\x8B\xC8\x82\xAA%d\x83"
    "e\x83"
    "B\x83"
    "b\x83N\x88\xC8\x93\xE0\x82\xC9\x8En\x82\xDC\x82\xE7\x82\xC8\x82\xA2\x82\xBD\x82\xDF\x81"
    "A\x95\xCF\x8A\xB7\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B\n",
    "Error: -i%d: the init codes would take %lld ticks, and the song could not begin within %d "
    "ticks; conversion stopped.\n"};

// Cutting of marked passages (abstimesort)
// "[@]が1個足りないか多すぎます。\n"
inline constexpr Text unpairedCutMark{
    "[@]\x82\xAA"
    "1\x8C\xC2\x91\xAB\x82\xE8\x82\xC8\x82\xA2\x82\xA9\x91\xBD\x82\xB7\x82\xAC"
    "\x82\xDC\x82\xB7\x81"
    "B\n",
    "[@] is one short or one too many.\n"};
inline constexpr Text cutSystemStatus{"F?(%.2x): error!\n"};
inline constexpr Text cutNoStatusBeforeStart{"[@%.2X]err\n"};
inline constexpr Text cutNoStatusInPassage{"err_[%.2X]\n"};
inline constexpr Text cutChunkUnreadable{
    "Warning: a track chunk does not end with its end-of-track event; no passage is cut.\n"};

// ---- The command-line program's own texts ----

// --help: every switch with its default, the channel lists, the file-name
// rules and a few examples.
inline constexpr Text longHelp{
    // 使用法：tovo [スイッチ] SONG[.ZMD]
    "\x8Eg\x97p\x96@\x81"
    "Ftovo [\x83X\x83"
    "C\x83"
    "b\x83`] SONG[.ZMD]\n"
    //         tovo [スイッチ] --out-dir=DIR SONG...
    "        tovo [\x83X\x83"
    "C\x83"
    "b\x83`] --out-dir=DIR SONG...\n"
    //         tovo -c [スイッチ] SONG[.ZMD] > out.mid
    "        tovo -c [\x83X\x83"
    "C\x83"
    "b\x83`] SONG[.ZMD] > out.mid\n"
    // ZMDファイル(X68000のZ-MUSIC V3の曲データ)をスタンダードMIDIファイルに変換します.
    "ZMD\x83t\x83@\x83"
    "C\x83\x8B(X68000\x82\xCCZ-MUSIC V3\x82\xCC\x8B\xC8\x83"
    "f\x81[\x83^)\x82\xF0\x83X\x83^\x83\x93\x83_\x81[\x83hMIDI\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7.\n"
    "\n"
    // スイッチ(- か / の後に1文字.大文字小文字は問わず,1つの引数にまとめて書けます):
    "\x83X\x83"
    "C\x83"
    "b\x83`(- \x82\xA9 / \x82\xCC\x8C\xE3\x82\xC9"
    "1\x95\xB6\x8E\x9A."
    "\x91\xE5\x95\xB6\x8E\x9A\x8F\xAC\x95\xB6\x8E\x9A\x82\xCD\x96\xE2\x82\xED\x82\xB8,"
    "1\x82\xC2\x82\xCC\x88\xF8\x90\x94\x82\xC9\x82\xDC\x82\xC6\x82\xDF\x82\xC4\x8F\x91\x82\xAF\x82"
    "\xDC\x82\xB7):\n"
    //   -lN      [do]～[loop] 展開回数(def=2); -l0 展開しない,
    "  -lN      [do]\x81`[loop] \x93W\x8AJ\x89\xF1\x90\x94(def=2); -l0 "
    "\x93W\x8AJ\x82\xB5\x82\xC8\x82\xA2,\n"
    //            -l256 ループマーカーの間に1回だけ書く
    "           -l256 \x83\x8B\x81[\x83v\x83}\x81[\x83J\x81[\x82\xCC\x8A\xD4\x82\xC9"
    "1\x89\xF1\x82\xBE\x82\xAF\x8F\x91\x82\xAD\n"
    //   -fN      展開終了時のF.O.スピード(def=20); -f0 F.O.しない
    "  -fN      \x93W\x8AJ\x8FI\x97\xB9\x8E\x9E\x82\xCC"
    "F.O.\x83X\x83s\x81[\x83h(def=20); -f0 F.O.\x82\xB5\x82\xC8\x82\xA2\n"
    //   -xN      共通コマンド部のエクスクルーシブ送信ウエイト(def=0)
    "  -xN      "
    "\x8B\xA4\x92\xCA\x83R\x83}\x83\x93\x83h\x95\x94\x82\xCC\x83G\x83N\x83X\x83N\x83\x8B\x81["
    "\x83V\x83u\x91\x97\x90M\x83"
    "E\x83G\x83"
    "C\x83g(def=0)\n"
    //   -tN      テンポ値のTIMER: 0 MIDI(def), 1 FM-TIMER B(-v2時のdef),
    "  -tN      \x83"
    "e\x83\x93\x83|\x92l\x82\xCCTIMER: 0 MIDI(def), 1 FM-TIMER B(-v2\x8E\x9E\x82\xCC"
    "def),\n"
    "           2 FM-TIMER A\n"
    //   -vN      曲が想定しているZ-MUSICのバージョン: 3(def) か 2
    "  -vN      "
    "\x8B\xC8\x82\xAA\x91z\x92\xE8\x82\xB5\x82\xC4\x82\xA2\x82\xE9Z-MUSIC\x82\xCC\x83o\x81["
    "\x83W\x83\x87\x83\x93: 3(def) \x82\xA9 2\n"
    //   -u       テンポ値の計算に四捨五入を用いる(def=切り捨て)
    "  -u       \x83"
    "e\x83\x93\x83|"
    "\x92l\x82\xCC\x8Cv\x8EZ\x82\xC9\x8El\x8E\xCC\x8C\xDC\x93\xFC\x82\xF0\x97p\x82\xA2\x82\xE9(def="
    "\x90\xD8\x82\xE8\x8E\xCC\x82\xC4)\n"
    //   -r       @Rに応じてキーオフ処理を省略する(def=off)
    "  -r       "
    "@R\x82\xC9\x89\x9E\x82\xB6\x82\xC4\x83L\x81["
    "\x83I\x83t\x8F\x88\x97\x9D\x82\xF0\x8F\xC8\x97\xAA\x82\xB7\x82\xE9(def=off)\n"
    //   -i, -iN  ドライバが送る初期化命令もNティック間隔で埋め込む(def=off);
    "  -i, -iN  \x83h\x83\x89\x83"
    "C\x83o\x82\xAA\x91\x97\x82\xE9\x8F\x89\x8A\xFA\x89\xBB\x96\xBD\x97\xDF\x82\xE0N\x83"
    "e\x83"
    "B\x83"
    "b\x83N\x8A\xD4\x8Au\x82\xC5\x96\x84\x82\xDF\x8D\x9E\x82\xDE(def=off);\n"
    //            -i0 ベンドレンジの設定のみ
    "           -i0 "
    "\x83x\x83\x93\x83h\x83\x8C\x83\x93\x83W\x82\xCC\x90\xDD\x92\xE8\x82\xCC\x82\xDD\n"
    //   -s       すべてのメッセージにステータスを書く(def=ランニングステータス)
    "  -s       \x82\xB7\x82\xD7\x82\xC4\x82\xCC\x83\x81\x83"
    "b\x83Z\x81[\x83W\x82\xC9\x83X\x83"
    "e\x81[\x83^\x83X\x82\xF0\x8F\x91\x82\xAD(def=\x83\x89\x83\x93\x83j\x83\x93\x83O\x83X\x83"
    "e\x81[\x83^\x83X)\n"
    //   -pLIST   指定したチャンネルのみ変換する(def=全チャンネル)
    "  -pLIST   "
    "\x8Ew\x92\xE8\x82\xB5\x82\xBD\x83`"
    "\x83\x83\x83\x93\x83l\x83\x8B\x82\xCC\x82\xDD\x95\xCF\x8A\xB7\x82\xB7\x82\xE9(def=\x91S\x83`"
    "\x83\x83\x83\x93\x83l\x83\x8B)\n"
    //   -mLIST   指定したチャンネルをミュートする(def=なし)
    "  -mLIST   "
    "\x8Ew\x92\xE8\x82\xB5\x82\xBD\x83`\x83\x83\x83\x93\x83l\x83\x8B\x82\xF0\x83~\x83\x85\x81["
    "\x83g\x82\xB7\x82\xE9(def=\x82\xC8\x82\xB5)\n"
    //   -o NAME  MIDIファイルの名前(-o - は標準出力)
    "  -o NAME  MIDI\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x96\xBC\x91O(-o - \x82\xCD\x95W\x8F\x80\x8Fo\x97\xCD)\n"
    //   -c       MIDIファイルを標準出力に書く
    "  -c       MIDI\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x95W\x8F\x80\x8Fo\x97\xCD\x82\xC9\x8F\x91\x82\xAD\n"
    //   -e NAME  エラー出力をファイルNAMEに書く
    "  -e NAME  \x83G\x83\x89\x81[\x8Fo\x97\xCD\x82\xF0\x83t\x83@\x83"
    "C\x83\x8BNAME\x82\xC9\x8F\x91\x82\xAD\n"
    //   -h1      tipsを出力                 -?  短い使用法を出力
    "  -h1      tips\x82\xF0\x8Fo\x97\xCD                 -?  "
    "\x92Z\x82\xA2\x8Eg\x97p\x96@\x82\xF0\x8Fo\x97\xCD\n"
    //   --out-dir=DIR, --out-dir DIR  各SONGをDIRに変換し,1曲1行で報告する
    "  --out-dir=DIR, --out-dir DIR  \x8A"
    "eSONG\x82\xF0"
    "DIR\x82\xC9\x95\xCF\x8A\xB7\x82\xB5,1\x8B\xC8"
    "1\x8Ds\x82\xC5\x95\xF1\x8D\x90\x82\xB7\x82\xE9\n"
    //   --info SONG...  各SONGの中身を変換せずに表示する; --json でJSON
    "  --info SONG...  \x8A"
    "eSONG\x82\xCC\x92\x86\x90g\x82\xF0\x95\xCF\x8A\xB7\x82\xB9\x82\xB8\x82\xC9\x95\\\x8E\xA6\x82\xB7\x82\xE9; --json \x82\xC5JSON\n"
    //   --soundfont[=FILE]  曲のFM音色をSoundFont(NAME.sf2)にも書き出す
    "  --soundfont[=FILE]  \x8B\xC8\x82\xCC"
    "FM\x89\xB9\x90"
    "F\x82\xF0SoundFont(NAME.sf2)\x82\xC9\x82\xE0\x8F\x91\x82\xAB\x8Fo\x82\xB7\n"
    //   --voices FILE  曲が定義しないFM音色をFILE(ZMD)から取る
    "  --voices FILE  \x8B\xC8\x82\xAA\x92\xE8\x8B`\x82\xB5\x82\xC8\x82\xA2"
    "FM\x89\xB9\x90"
    "F\x82\xF0"
    "FILE(ZMD)\x82\xA9\x82\xE7\x8E\xE6\x82\xE9\n"
    //   -h, --help  このヘルプを出力        --version  バージョンを出力
    "  -h, --help  \x82\xB1\x82\xCC\x83w\x83\x8B\x83v\x82\xF0\x8Fo\x97\xCD        --version  "
    "\x83o\x81[\x83W\x83\x87\x83\x93\x82\xF0\x8Fo\x97\xCD\n"
    //   --       スイッチの終わり: 以降の引数はすべて曲の名前(-x.zmd も)
    "  --       \x83X\x83"
    "C\x83"
    "b\x83`\x82\xCC\x8FI\x82\xED\x82\xE8: "
    "\x88\xC8\x8D~\x82\xCC\x88\xF8\x90\x94\x82\xCD\x82\xB7\x82\xD7\x82\xC4\x8B\xC8\x82\xCC\x96\xBC"
    "\x91O(-x.zmd \x82\xE0)\n"
    "\n"
    // チャンネルリスト: チャンネルと範囲をコンマで区切る. チャンネルはポート文字
    "\x83`\x83\x83\x83\x93\x83l\x83\x8B\x83\x8A\x83X\x83g: "
    "\x83`\x83\x83\x83\x93\x83l\x83\x8B\x82\xC6\x94\xCD\x88\xCD\x82\xF0\x83R\x83\x93\x83}"
    "\x82\xC5\x8B\xE6\x90\xD8\x82\xE9. "
    "\x83`\x83\x83\x83\x93\x83l\x83\x8B\x82\xCD\x83|\x81[\x83g\x95\xB6\x8E\x9A\n"
    // a～d(省略時はポートA)と番号1～16:
    "a\x81`d(\x8F\xC8\x97\xAA\x8E\x9E\x82\xCD\x83|\x81[\x83gA)\x82\xC6\x94\xD4\x8D\x86"
    "1\x81`16:\n"
    //   -p1,3-5   -pa1-a4   -p5- (5～16)   -p-3 (1～3)   -pb1-b16 (ポートB全部)
    "  -p1,3-5   -pa1-a4   -p5- (5\x81`16)   -p-3 (1\x81`3)   -pb1-b16 "
    "(\x83|\x81[\x83gB\x91S\x95\x94)\n"
    "\n"
    // ファイル名: SONGはそのまま,なければ.ZMDを付けて読む. - は標準入力(-c か -o
    "\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC: "
    "SONG\x82\xCD\x82\xBB\x82\xCC\x82\xDC\x82\xDC,\x82\xC8\x82\xAF\x82\xEA\x82\xCE."
    "ZMD\x82\xF0\x95t\x82\xAF\x82\xC4\x93\xC7\x82\xDE. - \x82\xCD\x95W\x8F\x80\x93\xFC\x97\xCD(-c "
    "\x82\xA9 -o\n"
    // と共に). -oなしのMIDIファイルはSONGの拡張子を.MIDにした名前でカレント
    "\x82\xC6\x8B\xA4\x82\xC9). -o\x82\xC8\x82\xB5\x82\xCCMIDI\x83t\x83@\x83"
    "C\x83\x8B\x82\xCDSONG\x82\xCC\x8Ag\x92\xA3\x8Eq\x82\xF0."
    "MID\x82\xC9\x82\xB5\x82\xBD\x96\xBC\x91O\x82\xC5\x83J\x83\x8C\x83\x93\x83g\n"
    // ディレクトリに(--out-dir時はDIRに)書く. -o NAMEは.mid(大文字小文字問わず)で
    "\x83"
    "f\x83"
    "B\x83\x8C\x83N\x83g\x83\x8A\x82\xC9(--out-dir\x8E\x9E\x82\xCD"
    "DIR\x82\xC9)\x8F\x91\x82\xAD. -o "
    "NAME\x82\xCD.mid(\x91\xE5\x95\xB6\x8E\x9A\x8F\xAC\x95\xB6\x8E\x9A\x96\xE2\x82\xED\x82\xB8)"
    "\x82\xC5\n"
    // 終わる名前をそのまま使い,ほかの名前は拡張子を.MIDにする.
    "\x8FI\x82\xED\x82\xE9\x96\xBC\x91O\x82\xF0\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x8Eg\x82\xA2,"
    "\x82\xD9\x82\xA9\x82\xCC\x96\xBC\x91O\x82\xCD\x8Ag\x92\xA3\x8Eq\x82\xF0."
    "MID\x82\xC9\x82\xB7\x82\xE9.\n"
    "\n"
    // メッセージはja*ロケールで日本語,ほかで英語(C, POSIX, C.UTF-8も): LANGUAGE,
    "\x83\x81\x83"
    "b\x83Z\x81[\x83W\x82\xCDja*\x83\x8D\x83P\x81[\x83\x8B\x82\xC5\x93\xFA\x96{\x8C\xEA,"
    "\x82\xD9\x82\xA9\x82\xC5\x89p\x8C\xEA(C, POSIX, C.UTF-8\x82\xE0): LANGUAGE,\n"
    // LC_ALL, LC_MESSAGES, LANGの順(C, POSIXではLANGUAGEを見ない). 文字コードは
    "LC_ALL, LC_MESSAGES, LANG\x82\xCC\x8F\x87(C, "
    "POSIX\x82\xC5\x82\xCDLANGUAGE\x82\xF0\x8C\xA9\x82\xC8\x82\xA2). "
    "\x95\xB6\x8E\x9A\x83R\x81[\x83h\x82\xCD\n"
    // ロケールのもの(UTF-8, Shift-JIS, C/POSIXではASCII)です.
    "\x83\x8D\x83P\x81[\x83\x8B\x82\xCC\x82\xE0\x82\xCC(UTF-8, Shift-JIS, C/POSIX\x82\xC5\x82\xCD"
    "ASCII)\x82\xC5\x82\xB7.\n"
    "\n"
    // 例:
    "\x97\xE1:\n"
    //   tovo song.zmd                    song.MIDを書く
    "  tovo song.zmd                    song.MID\x82\xF0\x8F\x91\x82\xAD\n"
    //   tovo -l3 -i0 -o out.mid song     songかsong.ZMDを読み,out.midを書く
    "  tovo -l3 -i0 -o out.mid song     "
    "song\x82\xA9song.ZMD\x82\xF0\x93\xC7\x82\xDD,out.mid\x82\xF0\x8F\x91\x82\xAD\n"
    //   tovo --out-dir=midi *.zmd        曲ごとにmidi/NAME.MIDを書く
    "  tovo --out-dir=midi *.zmd        "
    "\x8B\xC8\x82\xB2\x82\xC6\x82\xC9midi/NAME.MID\x82\xF0\x8F\x91\x82\xAD\n",
    "Usage: tovo [switches] SONG[.ZMD]\n"
    "       tovo [switches] --out-dir=DIR SONG...\n"
    "       tovo -c [switches] SONG[.ZMD] > out.mid\n"
    "Converts a ZMD file (Z-MUSIC v3 song data of the X68000) into a Standard MIDI\n"
    "File.\n"
    "\n"
    "Switches (a letter in either case after - or /; several may share one argument):\n"
    "  -lN      play a [do]..[loop] section N times (default 2); -l0 leaves it out,\n"
    "           -l256 writes it once between loop markers\n"
    "  -fN      fade-out speed after the last pass (default 20); -f0 no fade-out\n"
    "  -xN      ticks before each exclusive message of the set-up (default 0)\n"
    "  -tN      timer of the tempo values: 0 MIDI (default), 1 FM timer B\n"
    "           (default with -v2), 2 FM timer A\n"
    "  -vN      the Z-MUSIC version the song was written for: 3 (default) or 2\n"
    "  -u       round tempo values (default: truncate)\n"
    "  -r       leave out the note-offs of tracks with @R (default: off)\n"
    "  -i, -iN  also write the driver's initialisation messages, N ticks apart\n"
    "           (default: off); -i0 writes only the pitch-bend range\n"
    "  -s       write the status byte of every message (default: running status)\n"
    "  -pLIST   convert only the listed channels (default: all)\n"
    "  -mLIST   mute the listed channels (default: none)\n"
    "  -o NAME  name of the MIDI file (-o - is the standard output)\n"
    "  -c       write the MIDI file to the standard output\n"
    "  -e NAME  write the error stream into the file NAME\n"
    "  -h1      print the tips             -?  print the short usage text\n"
    "  --out-dir=DIR, --out-dir DIR  convert each SONG into DIR, one line per song\n"
    "  --info SONG...  describe each SONG without converting it; --json as JSON\n"
    "  --soundfont[=FILE]  also write the song's FM voices as a SoundFont (NAME.sf2)\n"
    "  --voices FILE  take the FM voices the song does not define from FILE (a ZMD)\n"
    "  -h, --help  print this help         --version  print the version\n"
    "  --       end of the switches: every later argument is a song (-x.zmd too)\n"
    "\n"
    "Channel lists: channels and ranges separated by commas; a channel is an\n"
    "optional port letter a..d (port A when left out) and a number 1..16:\n"
    "  -p1,3-5   -pa1-a4   -p5- (5..16)   -p-3 (1..3)   -pb1-b16 (all of port B)\n"
    "\n"
    "File names: SONG is read as given, else with .ZMD added; - reads the standard\n"
    "input (with -c or -o). Without -o the MIDI file is SONG's name with its\n"
    "extension replaced by .MID, in the current directory (with --out-dir, in DIR).\n"
    "-o NAME keeps a name that ends in .mid (in any case) as written; other names\n"
    "get their extension replaced by .MID.\n"
    "\n"
    "Texts are Japanese under a ja* locale, English under any other (C, POSIX and\n"
    "C.UTF-8 too): LANGUAGE, LC_ALL, LC_MESSAGES, LANG decide in this order\n"
    "(LANGUAGE is ignored under C and POSIX). They are in the locale's encoding\n"
    "(UTF-8, Shift-JIS, ASCII under C and POSIX).\n"
    "\n"
    "Examples:\n"
    "  tovo song.zmd                    writes song.MID\n"
    "  tovo -l3 -i0 -o out.mid song     reads song or song.ZMD, writes out.mid\n"
    "  tovo --out-dir=midi *.zmd        writes midi/NAME.MID for each song\n"};
// --version: the name, the version and where the program comes from.
// tovo 1.01 (Ovil v3β), by Q.Ximt.\nX68000のZ-MUSIC
// V3の曲データ(ZMD)を,ドライバの演奏のモデルで再生して\nスタンダードMIDIファイルに変換します.\n
inline constexpr Text versionText{
    "tovo 1.01 (Ovil v3\x83\xC0), by Q.Ximt.\nX68000\x82\xCCZ-MUSIC V3\x82\xCC\x8B\xC8\x83"
    "f\x81[\x83^(ZMD)\x82\xF0,\x83h\x83\x89\x83"
    "C\x83o\x82\xCC\x89\x89\x91t\x82\xCC\x83\x82\x83"
    "f\x83\x8B\x82\xC5\x8D\xC4\x90\xB6\x82\xB5\x82\xC4\n\x83X\x83^\x83\x93\x83_\x81["
    "\x83hMIDI\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7.\n",
    "tovo 1.01 (Ovil v3\x83\xC0), by Q.Ximt.\nConverts Z-MUSIC v3 song data (ZMD) of the X68000 "
    "into Standard MIDI Files by\nplaying each song through a model of the driver.\n"};
// A long option other than --help, --version and --out-dir; %s is the argument.
// Error: %s: そのようなオプションはありません(tovo --help を参照).\n
inline constexpr Text unknownLongOption{
    "Error: %s: "
    "\x82\xBB\x82\xCC\x82\xE6\x82\xA4\x82\xC8\x83I\x83v\x83V\x83\x87\x83\x93\x82\xCD\x82\xA0\x82"
    "\xE8\x82\xDC\x82\xB9\x82\xF1(tovo --help \x82\xF0\x8EQ\x8F\xC6).\n",
    "Error: %s: no such option (see tovo --help).\n"};
// Error: --out-dir: 出力先のディレクトリが指定されていません.\n
inline constexpr Text outDirNoName{
    "Error: --out-dir: \x8Fo\x97\xCD\x90\xE6\x82\xCC\x83"
    "f\x83"
    "B\x83\x8C\x83N\x83g\x83\x8A\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82"
    "\xB9\x82\xF1.\n",
    "Error: --out-dir: no directory specified.\n"};
// Error: --out-dir は -o や -c と共には使えません.\n
inline constexpr Text outDirConflict{
    "Error: --out-dir \x82\xCD -o \x82\xE2 -c "
    "\x82\xC6\x8B\xA4\x82\xC9\x82\xCD\x8Eg\x82\xA6\x82\xDC\x82\xB9\x82\xF1.\n",
    "Error: --out-dir cannot be used with -o or -c.\n"};
// --out-dir with no song to convert.
// Error: --out-dir: 変換する曲が指定されていません.\n
inline constexpr Text outDirNoSong{
    "Error: --out-dir: "
    "\x95\xCF\x8A\xB7\x82\xB7\x82\xE9\x8B\xC8\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82"
    "\xA2\x82\xDC\x82\xB9\x82\xF1.\n",
    "Error: --out-dir: no song given.\n"};
// --out-dir with the error stream on a terminal: before each song, the song's
// place in the run and its name; after the last, the sum.
// %d/%d曲目: %s\n
inline constexpr Text songProgress{"%d/%d\x8B\xC8\x96\xDA: %s\n", "Song %d of %d: %s\n"};
// %d曲中%d曲を変換しました(失敗 %d曲).\n
inline constexpr Text songsSummary{
    "%d\x8B\xC8\x92\x86%d\x8B\xC8\x82\xF0\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB5\x82\xBD("
    "\x8E\xB8\x94s %d\x8B\xC8).\n",
    "Converted %d of %d songs; %d failed.\n"};
// -c (or -o -) while the standard output is a terminal: MIDI bytes would
// only garble the screen.
// Error: -c: MIDIデータは端末には書き出しません. 標準出力をファイルかパイプに
// 向けるか, -o NAME を使って下さい.\n
inline constexpr Text smfToTerminal{
    "Error: -c: MIDI\x83"
    "f\x81[\x83^\x82\xCD\x92[\x96\x96\x82\xC9\x82\xCD\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xDC\x82"
    "\xB9\x82\xF1. \x95W\x8F\x80\x8Fo\x97\xCD\x82\xF0\x83t\x83@\x83"
    "C\x83\x8B\x82\xA9\x83p\x83"
    "C\x83v\x82\xC9\x8C\xFC\x82\xAF\x82\xE9\x82\xA9, -o NAME \x82\xF0\x8Eg\x82\xC1\x82\xC4\x89"
    "\xBA\x82\xB3\x82\xA2.\n",
    "Error: -c: MIDI data is not written to a terminal; send the standard output to a file or a "
    "pipe, or use -o NAME.\n"};
// After the MIDI file is written (not with -c); %s is its name.
// %s を書き出しました.\n
inline constexpr Text fileWritten{
    "%s \x82\xF0\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n", "Wrote %s.\n"};
// --out-dir, one line per song: the source, then what was written or the status.
// %s: %s を書き出しました.\n
inline constexpr Text songWritten{
    "%s: %s \x82\xF0\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n", "%s: wrote %s.\n"};
// %s: 変換できませんでした(終了コード %d).\n
inline constexpr Text songFailed{
    "%s: "
    "\x95\xCF\x8A\xB7\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD("
    "\x8FI\x97\xB9\x83R\x81[\x83h %d).\n",
    "%s: not converted (status %d).\n"};
// --out-dir: a song whose MIDI file's name an earlier song of the run has
// written. On the error stream: the name, the song that wrote it, the song.
// Error: %s は %s から書き出し済みです. %s は変換しません.\n
inline constexpr Text destinationTaken{
    "Error: %s \x82\xCD %s \x82\xA9\x82\xE7\x8F\x91\x82\xAB\x8Fo\x82\xB5\x8D\xCF\x82\xDD\x82\xC5"
    "\x82\xB7. %s \x82\xCD\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB9\x82\xF1.\n",
    "Error: %s was already written from %s in this run; %s is not converted.\n"};
// Its line: the song, the name, the song that wrote it, the status.
// %s: 変換しませんでした: %s は %s から書き出し済みです(終了コード %d).\n
inline constexpr Text songNameTaken{
    "%s: \x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD: %s \x82\xCD "
    "%s \x82\xA9\x82\xE7\x8F\x91\x82\xAB\x8Fo\x82\xB5\x8D\xCF\x82\xDD\x82\xC5\x82\xB7("
    "\x8FI\x97\xB9\x83R\x81[\x83h %d).\n",
    "%s: not converted: %s was written from %s (status %d).\n"};
// The directory of --out-dir cannot be made; %s the directory, the system's reason.
// Error: --out-dir: %s: ディレクトリを作れません: %s.\n
inline constexpr Text outDirCantMake{
    "Error: --out-dir: %s: \x83"
    "f\x83"
    "B\x83\x8C\x83N\x83g\x83\x8A\x82\xF0\x8D\xEC\x82\xEA\x82\xDC\x82\xB9\x82\xF1: %s.\n",
    "Error: --out-dir: %s: can't make the directory: %s.\n"};

// --info: a look inside each song. The song's name, then its facts; a track
// line is the number, the sound source, the notes, then the pieces that
// apply (programs, loop, the track's name) and its line end.
inline constexpr Text infoHeading{"%s\n"};
//   タイトル: %s\n
inline constexpr Text infoTitle{
    "  \x83^\x83"
    "C\x83g\x83\x8B: %s\n",
    "  Title: %s\n"};
//   タイトル: なし\n
inline constexpr Text infoNoTitle{
    "  \x83^\x83"
    "C\x83g\x83\x8B: \x82\xC8\x82\xB5\n",
    "  Title: none\n"};
//   長さ: %.2f 秒 (%lld ティック, 4分音符 %d ティック)\n
inline constexpr Text infoLength{
    "  \x92\xB7\x82\xB3: %.2f \x95"
    "b (%lld \x83"
    "e\x83"
    "B\x83"
    "b\x83N, 4\x95\xAA\x89\xB9\x95\x84 %d \x83"
    "e\x83"
    "B\x83"
    "b\x83N)\n",
    "  Length: %.2f s (%lld ticks, %d to a quarter note)\n"};
//   1回分の長さ: %.2f 秒 (%lld ティック)\n
inline constexpr Text infoOnePass{
    "  1\x89\xF1\x95\xAA\x82\xCC\x92\xB7\x82\xB3: %.2f \x95"
    "b (%lld \x83"
    "e\x83"
    "B\x83"
    "b\x83N)\n",
    "  One pass: %.2f s (%lld ticks)\n"};
//   テンポ: %.2f BPM\n
inline constexpr Text infoTempoOne{
    "  \x83"
    "e\x83\x93\x83|: %.2f BPM\n",
    "  Tempo: %.2f BPM\n"};
//   テンポ: %.2f～%.2f BPM\n
inline constexpr Text infoTempo{
    "  \x83"
    "e\x83\x93\x83|: %.2f\x81`%.2f BPM\n",
    "  Tempo: %.2f to %.2f BPM\n"};
//   ループ: %.2f 秒から %.2f 秒まで (1回分の %d～%d ティック)\n
inline constexpr Text infoLoop{
    "  \x83\x8B\x81[\x83v: %.2f \x95"
    "b\x82\xA9\x82\xE7 %.2f \x95"
    "b\x82\xDC\x82\xC5 (1\x89\xF1\x95\xAA\x82\xCC %d\x81`%d \x83"
    "e\x83"
    "B\x83"
    "b\x83N)\n",
    "  Loop: %.2f s to %.2f s (ticks %d to %d of one pass)\n"};
//   ループ: なし\n
inline constexpr Text infoNoLoop{"  \x83\x8B\x81[\x83v: \x82\xC8\x82\xB5\n", "  Loop: none\n"};
//   トラック: %d\n
inline constexpr Text infoTracks{
    "  \x83g\x83\x89\x83"
    "b\x83N: %d\n",
    "  Tracks: %d\n"};
//     %3d  %-10s 音符 %6lld
inline constexpr Text infoTrack{"    %3d  %-10s \x89\xB9\x95\x84 %6lld",
                                "    %3d  %-10s %6lld notes"};
//   ループ %d～%d
inline constexpr Text infoTrackLoop{"  \x83\x8B\x81[\x83v %d\x81`%d", "  loop %d-%d"};
//     %3d  演奏しないトラック\n
inline constexpr Text infoTrackOff{
    "    %3d  \x89\x89\x91t\x82\xB5\x82\xC8\x82\xA2\x83g\x83\x89\x83"
    "b\x83N\n",
    "    %3d  not played\n"};
//   FM音色: %d\n
inline constexpr Text infoVoices{"  FM\x89\xB9\x90\x46: %d\n", "  FM voices: %d\n"};
//   FM音色: %d (定義 %d 個, 同じ番号は後の定義が有効)\n
inline constexpr Text infoVoicesRedefined{
    "  FM\x89\xB9\x90\x46: %d (\x92\xE8\x8B\x60 %d \x8C\xC2, "
    "\x93\xAF\x82\xB6\x94\xD4\x8D\x86\x82\xCD\x8C\xE3\x82\xCC\x92\xE8\x8B\x60\x82\xAA\x97\x4C\x8C"
    "\xF8)\n",
    "  FM voices: %d (%d definitions, the later one of a number counts)\n"};
//     @%-5d プログラム %5d  接続 %d
inline constexpr Text infoVoice{
    "    @%-5d \x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80 %5d  \x90\xDA\x91\xB1 %d",
    "    @%-5d program %5d  connection %d"};
//   変換時のメッセージ:\n
inline constexpr Text infoRemarks{
    "  \x95\xCF\x8A\xB7\x8E\x9E\x82\xCC\x83\x81\x83"
    "b\x83Z\x81[\x83W:\n",
    "  Remarks:\n"};
// Error: --json は --info と共に使います.\n
inline constexpr Text jsonWithoutInfo{
    "Error: --json \x82\xCD --info \x82\xC6\x8B\xA4\x82\xC9\x8Eg\x82\xA2\x82\xDC\x82\xB7.\n",
    "Error: --json goes with --info.\n"};
// Error: --info は -o や -c や --out-dir と共には使えません.\n
inline constexpr Text infoConflict{
    "Error: --info \x82\xCD -o \x82\xE2 -c \x82\xE2 --out-dir \x82\xC6\x8B\xA4\x82\xC9\x82\xCD\x8Eg\x82\xA6\x82\xDC\x82\xB9\x82\xF1.\n",
    "Error: --info cannot be used with -o, -c or --out-dir.\n"};
inline constexpr Text infoFm{"FM %d"};
inline constexpr Text infoAdpcm{"ADPCM %d"};
inline constexpr Text infoMidi{"MIDI %c%d"};
inline constexpr Text infoOtherSource{"%04X:%d"};
inline constexpr Text infoProgram{" @%d"};
inline constexpr Text infoProgramBank{" @%d(%d:%d)"};
inline constexpr Text infoTrackName{"  \"%s\""};
inline constexpr Text infoRemark{"    %s\n"};

// The SoundFont of the song's FM voices (--soundfont, --voices)
// SoundFont: FMトラックのない曲です. SoundFont は書き出しません.\n
inline constexpr Text soundFontNoFmTrack{
    "SoundFont: FM\x83g\x83\x89\x83"
    "b\x83N\x82\xCC\x82\xC8\x82\xA2\x8B\xC8\x82\xC5\x82\xB7. SoundFont \x82\xCD\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xDC\x82\xB9\x82\xF1.\n",
    "SoundFont: the song has no FM track; no SoundFont is written.\n"};
// SoundFont: FM音色 %s は曲にも音色ファイル(--voices)にも定義がありません. そのプリセットは作りません.\n
inline constexpr Text soundFontMissingVoices{
    "SoundFont: FM\x89\xB9\x90"
    "F %s \x82\xCD\x8B\xC8\x82\xC9\x82\xE0\x89\xB9\x90"
    "F\x83t\x83@\x83"
    "C\x83\x8B(--voices)\x82\xC9\x82\xE0\x92\xE8\x8B`\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1. \x82\xBB\x82\xCC\x83v\x83\x8A\x83Z\x83"
    "b\x83g\x82\xCD\x8D\xEC\x82\xE8\x82\xDC\x82\xB9\x82\xF1.\n",
    "SoundFont: the FM voices %s are defined neither by the song nor by a voice file (--voices); they get no preset.\n"};
// SoundFont: 曲が使うFM音色はどれも定義されていません. SoundFont は書き出しません.\n
inline constexpr Text soundFontNoVoice{
    "SoundFont: \x8B\xC8\x82\xAA\x8Eg\x82\xA4"
    "FM\x89\xB9\x90"
    "F\x82\xCD\x82\xC7\x82\xEA\x82\xE0\x92\xE8\x8B`\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1. SoundFont \x82\xCD\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xDC\x82\xB9\x82\xF1.\n",
    "SoundFont: none of the FM voices the song uses is defined; no SoundFont is written.\n"};
// Error: FM音色の SoundFont を作る作業が上限を超えます.\n
inline constexpr Text soundFontOverWork{
    "Error: FM\x89\xB9\x90"
    "F\x82\xCC SoundFont \x82\xF0\x8D\xEC\x82\xE9\x8D\xEC\x8B\xC6\x82\xAA\x8F\xE3\x8C\xC0\x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB7.\n",
    "Error: the SoundFont of the song's FM voices would take more work than the limit allows.\n"};
// Error: --soundfont=: ファイル名がありません.\n
inline constexpr Text soundFontNoName{
    "Error: --soundfont=: \x83t\x83@\x83"
    "C\x83\x8B\x96\xBC\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1.\n",
    "Error: --soundfont=: no file name given.\n"};
// Error: -c と共に使う --soundfont にはファイル名が要ります(--soundfont=FILE).\n
inline constexpr Text soundFontWithStdout{
    "Error: -c \x82\xC6\x8B\xA4\x82\xC9\x8Eg\x82\xA4 --soundfont \x82\xC9\x82\xCD\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC\x82\xAA\x97v\x82\xE8\x82\xDC\x82\xB7(--soundfont=FILE).\n",
    "Error: with -c, --soundfont needs a file name (--soundfont=FILE).\n"};
// Error: --out-dir と共には --soundfont=FILE ではなく --soundfont を使います.\n
inline constexpr Text soundFontNamedWithOutDir{
    "Error: --out-dir \x82\xC6\x8B\xA4\x82\xC9\x82\xCD --soundfont=FILE \x82\xC5\x82\xCD\x82\xC8\x82\xAD --soundfont \x82\xF0\x8Eg\x82\xA2\x82\xDC\x82\xB7.\n",
    "Error: with --out-dir, give --soundfont without a file name.\n"};
// Error: --soundfont や --voices は --info と共には使えません.\n
inline constexpr Text soundFontWithInfo{
    "Error: --soundfont \x82\xE2 --voices \x82\xCD --info \x82\xC6\x8B\xA4\x82\xC9\x82\xCD\x8Eg\x82\xA6\x82\xDC\x82\xB9\x82\xF1.\n",
    "Error: --soundfont and --voices cannot be used with --info.\n"};
// Error: --voices は --soundfont と共に使います.\n
inline constexpr Text voicesWithoutSoundFont{
    "Error: --voices \x82\xCD --soundfont \x82\xC6\x8B\xA4\x82\xC9\x8Eg\x82\xA2\x82\xDC\x82\xB7.\n",
    "Error: --voices goes with --soundfont.\n"};
// Error: --voices: 音色ファイルが指定されていません.\n
inline constexpr Text voicesNoName{
    "Error: --voices: \x89\xB9\x90"
    "F\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1.\n",
    "Error: --voices: no voice file given.\n"};
// %s\tError: 音色ファイルを開けません(%s).\n
inline constexpr Text voicesCantOpen{
    "%s\tError: \x89\xB9\x90"
    "F\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1(%s).\n",
    "%s\tError: the voice file can't be opened: %s.\n"};
// %s\tError: SoundFont の出力先が MIDI ファイルと同じです.\n
inline constexpr Text soundFontIsMidiFile{
    "%s\tError: SoundFont \x82\xCC\x8Fo\x97\xCD\x90\xE6\x82\xAA MIDI \x83t\x83@\x83"
    "C\x83\x8B\x82\xC6\x93\xAF\x82\xB6\x82\xC5\x82\xB7.\n",
    "%s\tError: the SoundFont would take the MIDI file's place.\n"};

// SoundFont: バンクをコントロール0だけで選ぶプレーヤーでは FM音色 @%d はバンク %d, プログラム %d の @%d のプリセットで鳴ります.\n
inline constexpr Text soundFontSharedPreset{
    "SoundFont: \x83o\x83\x93\x83N\x82\xF0\x83R\x83\x93\x83g\x83\x8D\x81[\x83\x8B"
    "0\x82\xBE\x82\xAF\x82\xC5\x91I\x82\xD4\x83v\x83\x8C\x81[\x83\x84\x81[\x82\xC5\x82\xCD FM\x89\xB9\x90"
    "F @%d \x82\xCD\x83o\x83\x93\x83N %d, \x83v\x83\x8D\x83O\x83\x89\x83\x80 %d \x82\xCC @%d \x82\xCC\x83v\x83\x8A\x83Z\x83"
    "b\x83g\x82\xC5\x96\xC2\x82\xE8\x82\xDC\x82\xB7.\n",
    "SoundFont: a player that takes the bank from controller 0 alone plays the FM voice @%d with the preset of @%d at bank %d, program %d.\n"};
// Error: FM音色の SoundFont を作れません: %s.\n
inline constexpr Text soundFontFailed{
    "Error: FM\x89\xB9\x90"
    "F\x82\xCC SoundFont \x82\xF0\x8D\xEC\x82\xEA\x82\xDC\x82\xB9\x82\xF1: %s.\n",
    "Error: the SoundFont of the song's FM voices cannot be made: %s.\n"};

}  // namespace texts
