// Every console text of the converter, byte for byte as the console receives
// it: cp932 (Shift-JIS), with the non-ASCII bytes escaped. The readable text
// stands in the comment beside each; a test decodes every text and compares.
#pragma once

namespace texts {

// Tracked memory
inline constexpr const char* mallocFailedIn = "malloc failed in \"%s\".\n";
inline constexpr const char* mallocFailed = "malloc failed.\n";
inline constexpr const char* reallocFailedIn = "realloc failed in \"%s\".\n";
inline constexpr const char* reallocFailed = "realloc failed.\n";
inline constexpr const char* memoryLeakFound =
    "MEMORY LEAK FOUND: malloced table search failed.\n(%p [%c]%s)\n";
inline constexpr const char* blocksStillAllocated = "%d memory blocks are still allocated.\n";

// Refusals of broken input (not in the driver's own table)
// "%s: broken ZMD file: position %lld lies outside the file.\n" without the name:
inline constexpr const char* brokenZmd =
    "Error: broken ZMD file: position %lld lies outside the loaded image.\n";

// SMF encoders and writer
inline constexpr const char* code3Error = "err in Code3(p2=%d)\n";
inline constexpr const char* dataByteFault =
    "Error: a channel message would carry the data byte %.2X; conversion stopped.\n";
inline constexpr const char* deltaTooLarge =
    "Error: delta time %d does not fit a variable-length number (the song is too long for an "
    "SMF).\n";
inline constexpr const char* chunkIncomplete = "Error: track buffer %d holds no complete MTrk chunk.\n";
// Writes into a track buffer that no growth can serve
inline constexpr const char* writeBeforeBuffer = "Error: write before the start of a track buffer.\n";
inline constexpr const char* bufferBeyond2GiB = "Error: the converted song grows beyond 2 GiB.\n";
inline constexpr const char* destinationCantOpen = "%s\tError: destination file can't open.";
// "\nファイルの書き込みに失敗しました。\n"
inline constexpr const char* writeFailed =
    "\n\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\n";
// "\nファイルのフラッシュに失敗しました。\n"
inline constexpr const char* flushFailed =
    "\n\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83t\x83\x89\x83" "b\x83V\x83\x85\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\n";

// File naming and loading
inline constexpr const char* destNotSpecified = "Error: destination file is not specified.\n";
inline constexpr const char* fileNotFound = "%s\tError: file not found.\n";
inline constexpr const char* readError = "%s\tError: read error.\n";
// The system's reason (strerror) fills the second %s.
inline constexpr const char* sourceUnreadable = "%s\tError: can't read the source: %s.\n";
inline constexpr const char* sourceTooLarge =
    "%s\tError: the source is larger than %d MiB; no ZMD file is that large.\n";

// ZMD container refusals (status 13)
inline constexpr const char* zmdHeaderTooShort =
    "Error: broken ZMD file: the 80-byte header is cut short (%lld bytes).\n";
inline constexpr const char* zmdNegativeTrackCount =
    "Error: broken ZMD file: the track table gives a negative track count (%d).\n";

// ---- Program frame: banner, identity check, command line, help texts ----

// Banner and identity of the source
// "tovo v1.01 (Ovil v3β), by Q.Ximt.\n"
inline constexpr const char* banner = "tovo v1.01 (Ovil v3\x83\xC0), by Q.Ximt.\n";
inline constexpr const char* sourceNotSpecified = "Error: source file is not specified.\n";
// "%s: ZMDファイルではありません。\n"
inline constexpr const char* notZmdFile =
    "%s: ZMD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9"
    "\x82\xF1\x81\x42\n";
// "%s: Z-MUSIC V%dのデータです。\n"
inline constexpr const char* olderVersionData =
    "%s: Z-MUSIC V%d\x82\xCC\x83\x66\x81\x5B\x83\x5E\x82\xC5\x82\xB7\x81\x42\n";
// "%s: 多分Z-MUSIC V3のデータではありません。\n"
inline constexpr const char* probablyNotV3 =
    "%s: \x91\xBD\x95\xAAZ-MUSIC V3\x82\xCC\x83\x66\x81\x5B\x83\x5E\x82\xC5\x82\xCD\x82\xA0"
    "\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";

// Command line and switches
inline constexpr const char* tooLongSwitches = "Warning: too long switches.\n";
inline constexpr const char* tooManySources = "Error: too many sources are specified.\n";
inline constexpr const char* invalidSwitch = "Error: %c: it's a invalid switch.\n";
inline constexpr const char* eNoOutputFile = "Error: -e: no output file specified.\n";
inline constexpr const char* eFailedToRedirect = "Error: -e: failed to redirect.\n";
inline constexpr const char* oNoZmdFile = "Error: -o: no ZMD file specidied.\n";
inline constexpr const char* oEmptyName = "Error: -o: the file name is empty.\n";
// "スイッチ指定が異常です。\n"
inline constexpr const char* badChannelList =
    "\x83\x58\x83\x43\x83\x62\x83\x60\x8E\x77\x92\xE8\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7"
    "\x81\x42\n";
inline constexpr const char* invalidNumber = "invalid number.\n";
// "-Vスイッチの指定がおかしいです。\n"
inline constexpr const char* vSwitchInvalid =
    "-V\x83\x58\x83\x43\x83\x62\x83\x60\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x82\xA8\x82\xA9\x82\xB5"
    "\x82\xA2\x82\xC5\x82\xB7\x81\x42\n";
// "-Tスイッチの指定がおかしいです。\n"
inline constexpr const char* tSwitchInvalid =
    "-T\x83\x58\x83\x43\x83\x62\x83\x60\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x82\xA8\x82\xA9\x82\xB5"
    "\x82\xA2\x82\xC5\x82\xB7\x81\x42\n";
// "-Xスイッチにはデルタタイムの引数が必要です。\n"
inline constexpr const char* xSwitchNeedsDelta =
    "-X\x83\x58\x83\x43\x83\x62\x83\x60\x82\xC9\x82\xCD\x83\x66\x83\x8B\x83\x5E\x83\x5E\x83\x43"
    "\x83\x80\x82\xCC\x88\xF8\x90\x94\x82\xAA\x95\x4B\x97\x76\x82\xC5\x82\xB7\x81\x42\n";
// "V2互換で変換します。\n"
inline constexpr const char* v2Mode =
    "V2\x8C\xDD\x8A\xB7\x82\xC5\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x81\x42\n";
// "FM TIMER-Bモードで変換します。\n"
inline constexpr const char* timerBMode =
    "FM TIMER-B\x83\x82\x81\x5B\x83\x68\x82\xC5\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x81\x42\n";
// "FM TIMER-Aモードで変換します。\n"
inline constexpr const char* timerAMode =
    "FM TIMER-A\x83\x82\x81\x5B\x83\x68\x82\xC5\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x81\x42\n";

// Allocation report line
inline constexpr const char* allocationEntry = "%p %d %s\n";

// The usage text, an end mark, the tips text, an end mark: printText prints
// from the start of its text to the next end mark, one line end after each line.
inline constexpr const char* helpLines[] = {
    // "使用法：tovo [-switches] infile[.ZMD] [outfile[.MID]]"
    "\x8E\x67\x97\x70\x96\x40\x81\x46tovo [-switches] infile[.ZMD] [outfile[.MID]]",
    // "switch：-Lnum(def= L2  ) [do]～[loop] 展開回数指定"
    "switch\x81\x46-Lnum(def= L2  ) [do]\x81\x60[loop] \x93\x57\x8A\x4A\x89\xF1\x90\x94\x8E\x77"
    "\x92\xE8",
    // "\t-Fnum(def= F20 )      〃  　  展開終了時F.O.スピード指定"
    "\t-Fnum(def= F20 )      \x81\x56  \x81\x40  \x93\x57\x8A\x4A\x8F\x49\x97\xB9\x8E\x9E" "F.O."
    "\x83\x58\x83\x73\x81\x5B\x83\x68\x8E\x77\x92\xE8",
    // "\t-Xnum(def= X0  ) 共通コマンド部のエクスクルーシブ送信ウエイト"
    "\t-Xnum(def= X0  ) \x8B\xA4\x92\xCA\x83\x52\x83\x7D\x83\x93\x83\x68\x95\x94\x82\xCC\x83\x47"
    "\x83\x4E\x83\x58\x83\x4E\x83\x8B\x81\x5B\x83\x56\x83\x75\x91\x97\x90\x4D\x83\x45\x83\x47"
    "\x83\x43\x83\x67",
    // "\t-Tnum(def= T0  ) TIMER選択(T0=MIDI,T1=FM-TIMER B,T2=FM-TIMER A)"
    "\t-Tnum(def= T0  ) TIMER\x91\x49\x91\xF0(T0=MIDI,T1=FM-TIMER B,T2=FM-TIMER A)",
    // "\t-Vnum(def= V3  ) ZMSが想定しているZ-MUSICのバージョン指定"
    "\t-Vnum(def= V3  ) ZMS\x82\xAA\x91\x7A\x92\xE8\x82\xB5\x82\xC4\x82\xA2\x82\xE9Z-MUSIC\x82\xCC"
    "\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x8E\x77\x92\xE8",
    // "\t-U   (def= off ) テンポ値の計算に四捨五入を用いる(def=切り捨て)"
    "\t-U   (def= off ) \x83\x65\x83\x93\x83\x7C\x92\x6C\x82\xCC\x8C\x76\x8E\x5A\x82\xC9\x8E\x6C"
    "\x8E\xCC\x8C\xDC\x93\xFC\x82\xF0\x97\x70\x82\xA2\x82\xE9(def=\x90\xD8\x82\xE8\x8E\xCC\x82\xC4"
    ")",
    // "\t-R   (def= off ) @Rに応じてキーオフ処理を省略する"
    "\t-R   (def= off ) @R\x82\xC9\x89\x9E\x82\xB6\x82\xC4\x83\x4C\x81\x5B\x83\x49\x83\x74\x8F\x88"
    "\x97\x9D\x82\xF0\x8F\xC8\x97\xAA\x82\xB7\x82\xE9",
    // "\t-I   (def= off ) ドライバが送る初期化命令も埋め込む"
    "\t-I   (def= off ) \x83\x68\x83\x89\x83\x43\x83\x6F\x82\xAA\x91\x97\x82\xE9\x8F\x89\x8A\xFA"
    "\x89\xBB\x96\xBD\x97\xDF\x82\xE0\x96\x84\x82\xDF\x8D\x9E\x82\xDE",
    "",
    // "tovo -h1 とすることで、tipsを出力します.(tovo -h1 | more)"
    "tovo -h1 \x82\xC6\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xC5\x81\x41tips\x82\xF0\x8F\x6F\x97\xCD"
    "\x82\xB5\x82\xDC\x82\xB7.(tovo -h1 | more)",
    nullptr,
    "tovo tips",
    // "-v2指定時の変換挙動の変化:"
    "-v2\x8E\x77\x92\xE8\x8E\x9E\x82\xCC\x95\xCF\x8A\xB7\x8B\x93\x93\xAE\x82\xCC\x95\xCF\x89\xBB:",
    // "　1.フェードイン/フェードアウトのスピード"
    "\x81\x40" "1.\x83\x74\x83\x46\x81\x5B\x83\x68\x83\x43\x83\x93/\x83\x74\x83\x46\x81\x5B"
    "\x83\x68\x83\x41\x83\x45\x83\x67\x82\xCC\x83\x58\x83\x73\x81\x5B\x83\x68",
    // "　2.波形メモリの振幅が原波形固定に"
    "\x81\x40" "2.\x94\x67\x8C\x60\x83\x81\x83\x82\x83\x8A\x82\xCC\x90\x55\x95\x9D\x82\xAA\x8C\xB4"
    "\x94\x67\x8C\x60\x8C\xC5\x92\xE8\x82\xC9",
    // "　3.絶対音長１がタイ(＝OPMDRV互換)に"
    "\x81\x40" "3.\x90\xE2\x91\xCE\x89\xB9\x92\xB7\x82\x50\x82\xAA\x83\x5E\x83\x43(\x81\x81OPMDRV"
    "\x8C\xDD\x8A\xB7)\x82\xC9",
    // "　4.プログラムのバンクセレクト時にプログラムチェンジを送信しない"
    "\x81\x40" "4.\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xCC\x83\x6F\x83\x93\x83\x4E\x83\x5A"
    "\x83\x8C\x83\x4E\x83\x67\x8E\x9E\x82\xC9\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x83\x60"
    "\x83\x46\x83\x93\x83\x57\x82\xF0\x91\x97\x90\x4D\x82\xB5\x82\xC8\x82\xA2",
    // "　5.TIMER系スイッチのデフォルトが -t1に"
    "\x81\x40" "5.TIMER\x8C\x6E\x83\x58\x83\x43\x83\x62\x83\x60\x82\xCC\x83\x66\x83\x74\x83\x48"
    "\x83\x8B\x83\x67\x82\xAA -t1\x82\xC9",
    // "-v2指定でも吸収できない部分:"
    "-v2\x8E\x77\x92\xE8\x82\xC5\x82\xE0\x8B\x7A\x8E\xFB\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x95\x94"
    "\x95\xAA:",
    // "　1.ZMDコードをZMSから直接埋め込んでいるもの"
    "\x81\x40" "1.ZMD\x83\x52\x81\x5B\x83\x68\x82\xF0ZMS\x82\xA9\x82\xE7\x92\xBC\x90\xDA\x96\x84"
    "\x82\xDF\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xE9\x82\xE0\x82\xCC",
    // "　2.音長がstep < gateだった場合の挙動"
    "\x81\x40" "2.\x89\xB9\x92\xB7\x82\xAAstep < gate\x82\xBE\x82\xC1\x82\xBD\x8F\xEA\x8D\x87"
    "\x82\xCC\x8B\x93\x93\xAE",
    // "　3.ディレイ付き和音にオートベンドを掛けた場合の挙動"
    "\x81\x40" "3.\x83\x66\x83\x42\x83\x8C\x83\x43\x95\x74\x82\xAB\x98\x61\x89\xB9\x82\xC9\x83\x49"
    "\x81\x5B\x83\x67\x83\x78\x83\x93\x83\x68\x82\xF0\x8A\x7C\x82\xAF\x82\xBD\x8F\xEA\x8D\x87"
    "\x82\xCC\x8B\x93\x93\xAE",
    "",
    "FAQ:",
    // "　ピッチベンドが正しく変換されない場合、-i0 もしくは -i を用いて"
    "\x81\x40\x83\x73\x83\x62\x83\x60\x83\x78\x83\x93\x83\x68\x82\xAA\x90\xB3\x82\xB5\x82\xAD"
    "\x95\xCF\x8A\xB7\x82\xB3\x82\xEA\x82\xC8\x82\xA2\x8F\xEA\x8D\x87\x81\x41-i0 \x82\xE0\x82\xB5"
    "\x82\xAD\x82\xCD -i \x82\xF0\x97\x70\x82\xA2\x82\xC4",
    // "下さい. -i 指定でZ-MUSICが演奏前に出力する初期化コードもSMFに埋め"
    "\x89\xBA\x82\xB3\x82\xA2. -i \x8E\x77\x92\xE8\x82\xC5Z-MUSIC\x82\xAA\x89\x89\x91\x74\x91\x4F"
    "\x82\xC9\x8F\x6F\x97\xCD\x82\xB7\x82\xE9\x8F\x89\x8A\xFA\x89\xBB\x83\x52\x81\x5B\x83\x68"
    "\x82\xE0SMF\x82\xC9\x96\x84\x82\xDF",
    // "込むようになり, -i0 指定で @g12 相当のコードのみを初期化コードと"
    "\x8D\x9E\x82\xDE\x82\xE6\x82\xA4\x82\xC9\x82\xC8\x82\xE8, -i0 \x8E\x77\x92\xE8\x82\xC5 @g12 "
    "\x91\x8A\x93\x96\x82\xCC\x83\x52\x81\x5B\x83\x68\x82\xCC\x82\xDD\x82\xF0\x8F\x89\x8A\xFA"
    "\x89\xBB\x83\x52\x81\x5B\x83\x68\x82\xC6",
    // "して埋め込みます. GS用のZMDの変換には -i0 が便利です."
    "\x82\xB5\x82\xC4\x96\x84\x82\xDF\x8D\x9E\x82\xDD\x82\xDC\x82\xB7. GS\x97\x70\x82\xCCZMD"
    "\x82\xCC\x95\xCF\x8A\xB7\x82\xC9\x82\xCD -i0 \x82\xAA\x95\xD6\x97\x98\x82\xC5\x82\xB7.",
    nullptr,
};

// The tick loop and the track commands
// After the hundredth remark of a run, once:
inline constexpr const char* remarksLeftOut = "\n(further remarks are left out)\n";
inline constexpr const char* cantKeyOn = "ch%d:can't keyon.\n";
inline constexpr const char* tempoRange = "Warning: tempo value(%d) must be in between 30 to 300.\n";
inline constexpr const char* unknownTrackCommand = "(err trk%d [%.2X])";
inline constexpr const char* pcmMode = "[%d PCM_MODE]";
inline constexpr const char* slotSeparation = "[%d SLOT_SEPARATION]";
inline constexpr const char* fmFeedback = "[%d @F]";
inline constexpr const char* opmRegister = "[%d OPM]";
inline constexpr const char* gateRatio = "[Q/@Q %d]";
// After a song that bends without -i or -i0:
// "\nピッチベンドはベンドレンジ12を前提にしていますが、SMFにその設定がありません。GM音源で正しく鳴らすには -i0 を用いて下さい.\n"
inline constexpr const char* bendRangeNotSet =
    "\n\x83s\x83" "b\x83`\x83x\x83\x93\x83h\x82\xCD\x83x\x83\x93\x83h\x83\x8C\x83\x93\x83W12\x82\xF0"
    "\x91O\x92\xF1\x82\xC9\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x82\xAA\x81" "ASMF\x82\xC9\x82\xBB"
    "\x82\xCC\x90\xDD\x92\xE8\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "BGM\x89\xB9\x8C\xB9"
    "\x82\xC5\x90\xB3\x82\xB5\x82\xAD\x96\xC2\x82\xE7\x82\xB7\x82\xC9\x82\xCD -i0 \x82\xF0\x97p\x82"
    "\xA2\x82\xC4\x89\xBA\x82\xB3\x82\xA2.\n";
// Refusals of songs that would never end (status 14)
inline constexpr const char* songDoesNotEnd =
    "Error: the song does not end within %d ticks; conversion stopped.\n";
inline constexpr const char* trackRunsEndlessly =
    "Error: track %d runs its commands endlessly without time passing; conversion stopped.\n";

// Second command bank: jumps, loop expansion
// "\nTrk:%d [do]がないのに[loop]があります。\n"
inline constexpr const char* loopWithoutDo =
    "\nTrk:%d [do]\x82\xAA\x82\xC8\x82\xA2\x82\xCC\x82\xC9[loop]\x82\xAA\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB7\x81" "B\n";
inline constexpr const char* returnWithoutCall =
    "\nTrk:%d [return] without a call before it: the track ends here.\n";

// ---- Common section, wave memory, debug command ----
inline constexpr const char* makeCommonUnknown = "makeCommon:%.2x?\n";
inline constexpr const char* ppcError = "PPC ERROR\n";
// The title as it is printed: the label (or nothing), then the text.
inline constexpr const char* titleLine = "%s%s";
inline constexpr const char* titleLabel = "TITLE:";
// "作曲者:" (a title that starts with it is printed without the label)
inline constexpr const char* composerLabel = "\x8D\xEC\x8B\xC8\x8E\xD2:";
// "未登録の波形no.%dを使おうとしました。\n"
inline constexpr const char* waveNotRegistered =
    "\x96\xA2\x93o\x98^\x82\xCC\x94g\x8C`no.%d\x82\xF0\x8Eg\x82\xA8\x82\xA4\x82\xC6\x82\xB5"
    "\x82\xDC\x82\xB5\x82\xBD\x81" "B\n";
inline constexpr const char* debugUnknown = "[seq%d]";
// Refusals of a broken common section (status 13) and of one that lasts
// longer than any song (status 14)
inline constexpr const char* commonExclusiveLength =
    "Error: broken ZMD file: the exclusive message at position %lld gives the length %u.\n";
inline constexpr const char* commonItemsTooDeep =
    "Error: broken ZMD file: item blocks nested deeper than %d at position %lld.\n";
inline constexpr const char* commonWaitBackwards =
    "Error: broken ZMD file: the wait at position %lld goes back in time.\n";
inline constexpr const char* commonTooLong =
    "Error: the common section lasts more than %d ticks; conversion stopped.\n";

// Cutting of marked passages (abstimesort)
// "[@]が1個足りないか多すぎます。\n"
inline constexpr const char* unpairedCutMark =
    "[@]\x82\xAA" "1\x8C\xC2\x91\xAB\x82\xE8\x82\xC8\x82\xA2\x82\xA9\x91\xBD\x82\xB7\x82\xAC"
    "\x82\xDC\x82\xB7\x81" "B\n";
inline constexpr const char* cutSystemStatus = "F?(%.2x): error!\n";
inline constexpr const char* cutNoStatusBeforeStart = "[@%.2X]err\n";
inline constexpr const char* cutNoStatusInPassage = "err_[%.2X]\n";
inline constexpr const char* cutChunkUnreadable =
    "Warning: a track chunk does not end with its end-of-track event; no passage is cut.\n";

}  // namespace texts
