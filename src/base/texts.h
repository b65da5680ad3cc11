// Every console text of the converter. Each is written readably, in UTF-8;
// the suffix _cp932 turns it into the cp932 (Shift-JIS) bytes the console
// receives while compiling (base/cp932_literal.h), the historic bytes byte
// for byte. Each text has an English form beside the historic one; the
// historic one is Japanese where the X68000 tool spoke Japanese, and English
// where it did already. English texts are cp932 too (ASCII, or the bytes of a
// song's title they carry), so that the command-line program converts every
// text for the terminal in one place whatever its language.
//
// A new text goes at the end of its group: its name, its historic form (with
// _cp932 where it holds more than ASCII) and its English form. The printf
// conversions of both forms must agree, and every call that fills them is
// checked against them by the compiler (base/text_format.h).
#pragma once

#include "base/cp932_literal.h"
#include "base/printf_conversions.h"
#include "tovo/tovo.h"

namespace texts {

// Called only where the two forms of a text differ in their conversions, so
// that the build stops at the text with this name in its message.
void theTwoFormsOfTheTextTakeDifferentArguments();

struct Text {
    // One form for both languages: a text the tool printed in English already.
    consteval explicit Text(const char* both) : ja(both), en(both) {}
    // Both forms are filled with the same arguments.
    consteval Text(const char* japanese, const char* english) : ja(japanese), en(english) {
        if (!sameConversions(japanese, english)) theTwoFormsOfTheTextTakeDifferentArguments();
    }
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
inline constexpr Text destCantOpen{
    "%s\tError: 出力ファイルを書き込み用に開けません（%s）。\n"_cp932,
    "%s\tError: the destination can't be opened for writing: %s.\n"};
inline constexpr Text destCantCreate{"%s\tError: 出力ファイルを作れません（%s）。\n"_cp932,
                                     "%s\tError: the destination can't be created: %s.\n"};
inline constexpr Text destCantReplace{
    "%s\tError: 新しいファイルを出力ファイルの場所に置けません（%s）。\n"_cp932,
    "%s\tError: the new file can't take the destination's place: %s.\n"};
inline constexpr Text destIsSource{
    "%s\tError: 出力ファイルが変換元のファイルそのものです。\n"_cp932,
    "%s\tError: the destination is the source file itself.\n"};
inline constexpr Text destChanged{
    "%s\tError: 置き換えている間に出力ファイルが変わりました。\n"_cp932,
    "%s\tError: the destination changed while it was being replaced.\n"};
inline constexpr Text writeFailedOn{"\n%s\tError: ファイルの書き込みに失敗しました（%s）。\n"_cp932,
                                    "\n%s\tError: writing the MIDI file failed: %s.\n"};
inline constexpr Text flushFailedOn{
    "\n%s\tError: ファイルのフラッシュに失敗しました（%s）。\n"_cp932,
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
inline constexpr Text banner{"tovo v1.01 (Ovil v3β), by Q.Ximt.\n"_cp932};
inline constexpr Text sourceNotSpecified{"Error: source file is not specified.\n"};
inline constexpr Text notZmdFile{"%s: ZMDファイルではありません。\n"_cp932,
                                 "%s: not a ZMD file.\n"};
inline constexpr Text olderVersionData{"%s: Z-MUSIC V%dのデータです。\n"_cp932,
                                       "%s: this is Z-MUSIC V%d data.\n"};
inline constexpr Text probablyNotV3{"%s: 多分Z-MUSIC V3のデータではありません。\n"_cp932,
                                    "%s: probably not Z-MUSIC V3 data.\n"};

// Command line and switches
inline constexpr Text tooLongSwitches{"Warning: too long switches.\n"};
// The historic line, then where the second name belongs.
inline constexpr Text tooManySources{
    "Error: too many sources are specified.\n出力ファイルの名前は -o NAME で, 複数の曲は --out-dir で指定して下さい.\n"_cp932,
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
inline constexpr Text badChannelList{"スイッチ指定が異常です。\n"_cp932,
                                     "Malformed channel list of -p or -m.\n"};
inline constexpr Text invalidNumber{"invalid number.\n"};
inline constexpr Text vSwitchInvalid{"-Vスイッチの指定がおかしいです。\n"_cp932,
                                     "The -V switch is invalid (2 or 3).\n"};
inline constexpr Text tSwitchInvalid{"-Tスイッチの指定がおかしいです。\n"_cp932,
                                     "The -T switch is invalid (0, 1 or 2).\n"};
inline constexpr Text xSwitchNeedsDelta{"-Xスイッチにはデルタタイムの引数が必要です。\n"_cp932,
                                        "The -X switch needs a delta time.\n"};
// A field of the library's options that no switch of the command can give:
inline constexpr Text optionOutOfRange{
    "オプション%s=%lldはスイッチでは指定できない値です。\n"_cp932,
    "Error: option %s=%lld is a value no switch gives.\n"};
inline constexpr Text v2Mode{"V2互換で変換します。\n"_cp932, "Converting compatibly with V2.\n"};
inline constexpr Text timerBMode{"FM TIMER-Bモードで変換します。\n"_cp932,
                                 "Converting in FM TIMER-B mode.\n"};
inline constexpr Text timerAMode{"FM TIMER-Aモードで変換します。\n"_cp932,
                                 "Converting in FM TIMER-A mode.\n"};

// Allocation report line
inline constexpr Text allocationEntry{"%p %d %s\n"};

// The usage text, an end mark, the tips text, an end mark: printText prints
// from the start of its text to the next end mark, one line end after each line.
inline constexpr Text helpLines[] = {
    // The MIDI file is named with -o; a second name on its own is refused.
    Text{"使用法：tovo [-switches] infile[.ZMD] [-o outfile[.MID]]"_cp932,
         "Usage: tovo [-switches] infile[.ZMD] [-o outfile[.MID]]"},
    Text{"switch：-Lnum(def= L2  ) [do]～[loop] 展開回数指定"_cp932,
         "switch: -Lnum(def= L2  ) how often a [do]~[loop] section is played"},
    Text{"\t-Fnum(def= F20 )      〃  　  展開終了時F.O.スピード指定"_cp932,
         "\t-Fnum(def= F20 )      ditto: fade-out speed after the last pass"},
    Text{"\t-Xnum(def= X0  ) 共通コマンド部のエクスクルーシブ送信ウエイト"_cp932,
         "\t-Xnum(def= X0  ) wait before each exclusive of the common section"},
    Text{"\t-Tnum(def= T0  ) TIMER選択(T0=MIDI,T1=FM-TIMER B,T2=FM-TIMER A)"_cp932,
         "\t-Tnum(def= T0  ) timer (T0=MIDI,T1=FM-TIMER B,T2=FM-TIMER A)"},
    Text{"\t-Vnum(def= V3  ) ZMSが想定しているZ-MUSICのバージョン指定"_cp932,
         "\t-Vnum(def= V3  ) the Z-MUSIC version the ZMS was written for"},
    Text{"\t-U   (def= off ) テンポ値の計算に四捨五入を用いる(def=切り捨て)"_cp932,
         "\t-U   (def= off ) round tempo values (def=truncate)"},
    Text{"\t-R   (def= off ) @Rに応じてキーオフ処理を省略する"_cp932,
         "\t-R   (def= off ) leave out key-offs as @R asks"},
    Text{"\t-I   (def= off ) ドライバが送る初期化命令も埋め込む"_cp932,
         "\t-I   (def= off ) also embed the initialisation the driver sends"},
    Text{"", ""},
    Text{"tovo -h1 とすることで、tipsを出力します.(tovo -h1 | more)"_cp932,
         "tovo -h1 prints the tips.(tovo -h1 | more)"},
    Text{"tovo --help で、すべてのスイッチと例を出力します."_cp932,
         "tovo --help prints every switch and examples."},
    Text{nullptr},
    Text{"tovo tips", "tovo tips"},
    Text{"-v2指定時の変換挙動の変化:"_cp932, "What changes with -v2:"},
    Text{"　1.フェードイン/フェードアウトのスピード"_cp932,
         "  1.the speed of fade-ins and fade-outs"},
    Text{"　2.波形メモリの振幅が原波形固定に"_cp932,
         "  2.wave-memory amplitudes stay those of the original wave"},
    Text{"　3.絶対音長１がタイ(＝OPMDRV互換)に"_cp932,
         "  3.an absolute length of 1 becomes a tie (as OPMDRV did)"},
    Text{"　4.プログラムのバンクセレクト時にプログラムチェンジを送信しない"_cp932,
         "  4.no program change is sent with a bank select"},
    Text{"　5.TIMER系スイッチのデフォルトが -t1に"_cp932, "  5.the timer switch defaults to -t1"},
    Text{"-v2指定でも吸収できない部分:"_cp932, "What even -v2 cannot make up for:"},
    Text{"　1.ZMDコードをZMSから直接埋め込んでいるもの"_cp932,
         "  1.ZMD code embedded directly in the ZMS"},
    Text{"　2.音長がstep < gateだった場合の挙動"_cp932,
         "  2.notes whose step is shorter than their gate"},
    Text{"　3.ディレイ付き和音にオートベンドを掛けた場合の挙動"_cp932,
         "  3.auto-bend on a chord with a delay"},
    Text{"", ""},
    Text{"FAQ:", "FAQ:"},
    Text{"　ピッチベンドが正しく変換されない場合、-i0 もしくは -i を用いて"_cp932,
         "  If pitch bends come out wrong, use -i0 or -i."},
    Text{"下さい. -i 指定でZ-MUSICが演奏前に出力する初期化コードもSMFに埋め"_cp932,
         "With -i the SMF also holds the initialisation codes that Z-MUSIC sends"},
    Text{"込むようになり, -i0 指定で @g12 相当のコードのみを初期化コードと"_cp932,
         "before it plays; with -i0 only the codes of @g12 are embedded as"},
    Text{"して埋め込みます. GS用のZMDの変換には -i0 が便利です."_cp932,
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
inline constexpr Text bendRangeNotSet{
    "\nピッチベンドはベンドレンジ12を前提にしていますが、SMFにその設定がありません。GM音源で正しく鳴らすには -i0 を用いて下さい.\n"_cp932,
    "\nThe pitch bends assume a bend range of 12, which the SMF does not set. Use -i0 to play them "
    "right on a GM instrument.\n"};
// Refusals of songs that would never end (status 14)
inline constexpr Text songDoesNotEnd{
    "Error: the song does not end within %d ticks; conversion stopped.\n"};
inline constexpr Text trackRunsEndlessly{
    "Error: track %d runs its commands endlessly without time passing; conversion stopped.\n"};
inline constexpr Text workLimitReached{
    "エラー: 曲の%dティック目で変換の作業量が上限に達したため、変換を中止しました。\n"_cp932,
    "Error: the conversion reached its work limit at tick %d of the song; conversion stopped.\n"};

// Second command bank: jumps, loop expansion
inline constexpr Text loopWithoutDo{"\nTrk:%d [do]がないのに[loop]があります。\n"_cp932,
                                    "\nTrk:%d [loop] without [do].\n"};
inline constexpr Text returnWithoutCall{
    "\nTrk:%d [return] without a call before it: the track ends here.\n"};

// ---- Common section, wave memory, debug command ----
inline constexpr Text makeCommonUnknown{"makeCommon:%.2x?\n"};
inline constexpr Text ppcError{"PPC ERROR\n"};
// The title as it is printed: the label (or nothing), then the text.
inline constexpr Text titleLine{"%s%s"};
inline constexpr const char* titleLabel = "TITLE:";
// What stands for the rest of a song's text cut on the console.
inline constexpr Text songTextCut{"…"_cp932, "..."};

// A title that starts with it is printed without the label.
inline constexpr const char* composerLabel = "作曲者:"_cp932;

inline constexpr Text waveNotRegistered{"未登録の波形no.%dを使おうとしました。\n"_cp932,
                                        "The song uses wave no.%d, which it does not define.\n"};
inline constexpr Text debugUnknown{"[seq%d]"};
// A key signature (header or debug command) that names no key is left out:
inline constexpr Text keySignatureLeftOut{
    "調号(sf=%d, mi=%d)は範囲外なので書き込みません。\n"_cp932,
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
inline constexpr Text initSpacingTooLong{
    "エラー: -i%dでは初期化命令に%lldティックかかり、曲が%dティック以内に始まらないため、変換を中止しました。\n"_cp932,
    "Error: -i%d: the init codes would take %lld ticks, and the song could not begin within %d "
    "ticks; conversion stopped.\n"};

// Cutting of marked passages (abstimesort)
inline constexpr Text unpairedCutMark{"[@]が1個足りないか多すぎます。\n"_cp932,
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
    "使用法：tovo [スイッチ] SONG[.ZMD]\n"_cp932
    "        tovo [スイッチ] --out-dir=DIR SONG...\n"_cp932
    "        tovo -c [スイッチ] SONG[.ZMD] > out.mid\n"_cp932
    "ZMDファイル(X68000のZ-MUSIC V3の曲データ)をスタンダードMIDIファイルに変換します.\n\n"_cp932
    "スイッチ(- か / の後に1文字.大文字小文字は問わず,1つの引数にまとめて書けます):\n"_cp932
    "  -lN      [do]～[loop] 展開回数(def=2); -l0 展開しない,\n"_cp932
    "           -l256 ループマーカーの間に1回だけ書く\n"_cp932
    "  -fN      展開終了時のF.O.スピード(def=20); -f0 F.O.しない\n"_cp932
    "  -xN      共通コマンド部のエクスクルーシブ送信ウエイト(def=0)\n"_cp932
    "  -tN      テンポ値のTIMER: 0 MIDI(def), 1 FM-TIMER B(-v2時のdef),\n           2 FM-TIMER A\n"_cp932
    "  -vN      曲が想定しているZ-MUSICのバージョン: 3(def) か 2\n"_cp932
    "  -u       テンポ値の計算に四捨五入を用いる(def=切り捨て)\n"_cp932
    "  -r       @Rに応じてキーオフ処理を省略する(def=off)\n"_cp932
    "  -i, -iN  ドライバが送る初期化命令もNティック間隔で埋め込む(def=off);\n"_cp932
    "           -i0 ベンドレンジの設定のみ\n"_cp932
    "  -s       すべてのメッセージにステータスを書く(def=ランニングステータス)\n"_cp932
    "  -pLIST   指定したチャンネルのみ変換する(def=全チャンネル)\n"_cp932
    "  -mLIST   指定したチャンネルをミュートする(def=なし)\n"_cp932
    "  -o NAME  MIDIファイルの名前(-o - は標準出力)\n"_cp932
    "  -c       MIDIファイルを標準出力に書く\n"_cp932
    "  -e NAME  エラー出力をファイルNAMEに書く\n"_cp932
    "  -h1      tipsを出力                 -?  短い使用法を出力\n"_cp932
    "  --out-dir=DIR, --out-dir DIR  各SONGをDIRに変換し,1曲1行で報告する\n"_cp932
    "  --info SONG...  各SONGの中身を変換せずに表示する; --json でJSON\n"_cp932
    "  --soundfont[=FILE]  曲のFM音色をSoundFont(NAME.sf2)にも書き出す\n"_cp932
    "  --voices FILE  曲が定義しないFM音色をFILE(ZMD)から取る\n"_cp932
    "  -h, --help  このヘルプを出力        --version  バージョンを出力\n"_cp932
    "  --       スイッチの終わり: 以降の引数はすべて曲の名前(-x.zmd も)\n\n"_cp932
    "チャンネルリスト: チャンネルと範囲をコンマで区切る. チャンネルはポート文字\n"_cp932
    "a～d(省略時はポートA)と番号1～16:\n"_cp932
    "  -p1,3-5   -pa1-a4   -p5- (5～16)   -p-3 (1～3)   -pb1-b16 (ポートB全部)\n\n"_cp932
    "ファイル名: SONGはそのまま,なければ.ZMDを付けて読む. - は標準入力(-c か -o\n"_cp932
    "と共に). -oなしのMIDIファイルはSONGの拡張子を.MIDにした名前でカレント\n"_cp932
    "ディレクトリに(--out-dir時はDIRに)書く. -o NAMEは.mid(大文字小文字問わず)で\n"_cp932
    "終わる名前をそのまま使い,ほかの名前は拡張子を.MIDにする.\n\n"_cp932
    "メッセージはja*ロケールで日本語,ほかで英語(C, POSIX, C.UTF-8も): LANGUAGE,\n"_cp932
    "LC_ALL, LC_MESSAGES, LANGの順(C, POSIXではLANGUAGEを見ない). 文字コードは\n"_cp932
    "ロケールのもの(UTF-8, Shift-JIS, C/POSIXではASCII)です.\n\n"_cp932
    "例:\n"_cp932
    "  tovo song.zmd                    song.MIDを書く\n"_cp932
    "  tovo -l3 -i0 -o out.mid song     songかsong.ZMDを読み,out.midを書く\n"_cp932
    "  tovo --out-dir=midi *.zmd        曲ごとにmidi/NAME.MIDを書く\n"_cp932,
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
inline constexpr Text versionText{
    "tovo 1.01 (Ovil v3β), by Q.Ximt.\nX68000のZ-MUSIC V3の曲データ(ZMD)を,ドライバの演奏のモデルで再生して\nスタンダードMIDIファイルに変換します.\n"_cp932,
    "tovo 1.01 (Ovil v3β), by Q.Ximt.\nConverts Z-MUSIC v3 song data (ZMD) of the X68000 into Standard MIDI Files by\nplaying each song through a model of the driver.\n"_cp932};
// A long option other than --help, --version and --out-dir; %s is the argument.
inline constexpr Text unknownLongOption{
    "Error: %s: そのようなオプションはありません(tovo --help を参照).\n"_cp932,
    "Error: %s: no such option (see tovo --help).\n"};
inline constexpr Text outDirNoName{
    "Error: --out-dir: 出力先のディレクトリが指定されていません.\n"_cp932,
    "Error: --out-dir: no directory specified.\n"};
inline constexpr Text outDirConflict{"Error: --out-dir は -o や -c と共には使えません.\n"_cp932,
                                     "Error: --out-dir cannot be used with -o or -c.\n"};
// --out-dir with no song to convert.
inline constexpr Text outDirNoSong{"Error: --out-dir: 変換する曲が指定されていません.\n"_cp932,
                                   "Error: --out-dir: no song given.\n"};
// --out-dir with the error stream on a terminal: before each song, the song's
// place in the run and its name; after the last, the sum.
inline constexpr Text songProgress{"%d/%d曲目: %s\n"_cp932, "Song %d of %d: %s\n"};
inline constexpr Text songsSummary{"%d曲中%d曲を変換しました(失敗 %d曲).\n"_cp932,
                                   "Converted %d of %d songs; %d failed.\n"};
// -c (or -o -) while the standard output is a terminal: MIDI bytes would
// only garble the screen.
inline constexpr Text smfToTerminal{
    "Error: -c: MIDIデータは端末には書き出しません. 標準出力をファイルかパイプに向けるか, -o NAME を使って下さい.\n"_cp932,
    "Error: -c: MIDI data is not written to a terminal; send the standard output to a file or a "
    "pipe, or use -o NAME.\n"};
// After the MIDI file is written (not with -c); %s is its name.
inline constexpr Text fileWritten{"%s を書き出しました.\n"_cp932, "Wrote %s.\n"};
// --out-dir, one line per song: the source, then what was written or the status.
inline constexpr Text songWritten{"%s: %s を書き出しました.\n"_cp932, "%s: wrote %s.\n"};
inline constexpr Text songFailed{"%s: 変換できませんでした(終了コード %d).\n"_cp932,
                                 "%s: not converted (status %d).\n"};
// --out-dir: a song whose MIDI file's name an earlier song of the run has
// written. On the error stream: the name, the song that wrote it, the song.
inline constexpr Text destinationTaken{
    "Error: %s は %s から書き出し済みです. %s は変換しません.\n"_cp932,
    "Error: %s was already written from %s in this run; %s is not converted.\n"};
// Its line: the song, the name, the song that wrote it, the status.
inline constexpr Text songNameTaken{
    "%s: 変換しませんでした: %s は %s から書き出し済みです(終了コード %d).\n"_cp932,
    "%s: not converted: %s was written from %s (status %d).\n"};
// The directory of --out-dir cannot be made; %s the directory, the system's reason.
inline constexpr Text outDirCantMake{"Error: --out-dir: %s: ディレクトリを作れません: %s.\n"_cp932,
                                     "Error: --out-dir: %s: can't make the directory: %s.\n"};

// --info: a look inside each song. The song's name, then its facts; a track
// line is the number, the sound source, the notes, then the pieces that
// apply (programs, loop, the track's name) and its line end.
inline constexpr Text infoHeading{"%s\n"};
inline constexpr Text infoTitle{"  タイトル: %s\n"_cp932, "  Title: %s\n"};
inline constexpr Text infoNoTitle{"  タイトル: なし\n"_cp932, "  Title: none\n"};
inline constexpr Text infoLength{"  長さ: %.2f 秒 (%lld ティック, 4分音符 %d ティック)\n"_cp932,
                                 "  Length: %.2f s (%lld ticks, %d to a quarter note)\n"};
inline constexpr Text infoOnePass{"  1回分の長さ: %.2f 秒 (%lld ティック)\n"_cp932,
                                  "  One pass: %.2f s (%lld ticks)\n"};
inline constexpr Text infoTempoOne{"  テンポ: %.2f BPM\n"_cp932, "  Tempo: %.2f BPM\n"};
inline constexpr Text infoTempo{"  テンポ: %.2f～%.2f BPM\n"_cp932, "  Tempo: %.2f to %.2f BPM\n"};
inline constexpr Text infoLoop{
    "  ループ: %.2f 秒から %.2f 秒まで (1回分の %d～%d ティック)\n"_cp932,
    "  Loop: %.2f s to %.2f s (ticks %d to %d of one pass)\n"};
inline constexpr Text infoNoLoop{"  ループ: なし\n"_cp932, "  Loop: none\n"};
inline constexpr Text infoTracks{"  トラック: %d\n"_cp932, "  Tracks: %d\n"};
inline constexpr Text infoTrack{"    %3d  %-10s 音符 %6lld"_cp932, "    %3d  %-10s %6lld notes"};
inline constexpr Text infoTrackLoop{"  ループ %d～%d"_cp932, "  loop %d-%d"};
inline constexpr Text infoTrackOff{"    %3d  演奏しないトラック\n"_cp932, "    %3d  not played\n"};
inline constexpr Text infoVoices{"  FM音色: %d\n"_cp932, "  FM voices: %d\n"};
inline constexpr Text infoVoicesRedefined{
    "  FM音色: %d (定義 %d 個, 同じ番号は後の定義が有効)\n"_cp932,
    "  FM voices: %d (%d definitions, the later one of a number counts)\n"};
inline constexpr Text infoVoice{"    @%-5d プログラム %5d  接続 %d"_cp932,
                                "    @%-5d program %5d  connection %d"};
inline constexpr Text infoRemarks{"  変換時のメッセージ:\n"_cp932, "  Remarks:\n"};
inline constexpr Text jsonWithoutInfo{"Error: --json は --info と共に使います.\n"_cp932,
                                      "Error: --json goes with --info.\n"};
inline constexpr Text infoConflict{
    "Error: --info は -o や -c や --out-dir と共には使えません.\n"_cp932,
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
inline constexpr Text soundFontNoFmTrack{
    "SoundFont: FMトラックのない曲です. SoundFont は書き出しません.\n"_cp932,
    "SoundFont: the song has no FM track; no SoundFont is written.\n"};
inline constexpr Text soundFontMissingVoices{
    "SoundFont: FM音色 %s は曲にも音色ファイル(--voices)にも定義がありません. そのプリセットは作りません.\n"_cp932,
    "SoundFont: the FM voices %s are defined neither by the song nor by a voice file (--voices); they get no preset.\n"};
inline constexpr Text soundFontNoVoice{
    "SoundFont: 曲が使うFM音色はどれも定義されていません. SoundFont は書き出しません.\n"_cp932,
    "SoundFont: none of the FM voices the song uses is defined; no SoundFont is written.\n"};
inline constexpr Text soundFontOverWork{
    "Error: FM音色の SoundFont を作る作業が上限を超えます.\n"_cp932,
    "Error: the SoundFont of the song's FM voices would take more work than the limit allows.\n"};
inline constexpr Text soundFontNoName{"Error: --soundfont=: ファイル名がありません.\n"_cp932,
                                      "Error: --soundfont=: no file name given.\n"};
inline constexpr Text soundFontWithStdout{
    "Error: -c と共に使う --soundfont にはファイル名が要ります(--soundfont=FILE).\n"_cp932,
    "Error: with -c, --soundfont needs a file name (--soundfont=FILE).\n"};
// Error: --out-dir と共には --soundfont=FILE ではなく --soundfont を使います.\n
inline constexpr Text soundFontNamedWithOutDir{
    "Error: --out-dir と共には --soundfont=FILE ではなく --soundfont を使います.\n"_cp932,
    "Error: with --out-dir, give --soundfont without a file name.\n"};
// Error: --soundfont や --voices は --info と共には使えません.\n
inline constexpr Text soundFontWithInfo{
    "Error: --soundfont や --voices は --info と共には使えません.\n"_cp932,
    "Error: --soundfont and --voices cannot be used with --info.\n"};
// Error: --voices は --soundfont と共に使います.\n
inline constexpr Text voicesWithoutSoundFont{
    "Error: --voices は --soundfont と共に使います.\n"_cp932,
    "Error: --voices goes with --soundfont.\n"};
inline constexpr Text voicesNoName{"Error: --voices: 音色ファイルが指定されていません.\n"_cp932,
                                   "Error: --voices: no voice file given.\n"};
inline constexpr Text voicesCantOpen{"%s\tError: 音色ファイルを開けません(%s).\n"_cp932,
                                     "%s\tError: the voice file can't be opened: %s.\n"};
inline constexpr Text soundFontIsMidiFile{
    "%s\tError: SoundFont の出力先が MIDI ファイルと同じです.\n"_cp932,
    "%s\tError: the SoundFont would take the MIDI file's place.\n"};

inline constexpr Text soundFontSharedPreset{
    "SoundFont: バンクをコントロール0だけで選ぶプレーヤーでは FM音色 @%d は @%d のプリセット(バンク %d, プログラム %d)で鳴ります.\n"_cp932,
    "SoundFont: a player that takes the bank from controller 0 alone plays the FM voice @%d with the preset of @%d at bank %d, program %d.\n"};
inline constexpr Text soundFontFailed{
    "Error: FM音色の SoundFont を作れません: %s.\n"_cp932,
    "Error: the SoundFont of the song's FM voices cannot be made: %s.\n"};

}  // namespace texts
