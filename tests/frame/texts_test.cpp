// Every console text is stored as cp932 bytes; this decodes each one and
// compares it with its readable form, so that a mistyped escape shows up as a
// wrong character rather than as garbage on a user's console.
#include "base/texts.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
    const char* bytes;     // the historic form
    const char* english;   // the English form
    const char* readable;  // UTF-8, of the historic form
};

const TextCase kTexts[] = {
    {"mallocFailedIn", texts::mallocFailedIn.ja, texts::mallocFailedIn.en,
     "malloc failed in \"%s\".\n"},
    {"mallocFailed", texts::mallocFailed.ja, texts::mallocFailed.en, "malloc failed.\n"},
    {"reallocFailedIn", texts::reallocFailedIn.ja, texts::reallocFailedIn.en,
     "realloc failed in \"%s\".\n"},
    {"reallocFailed", texts::reallocFailed.ja, texts::reallocFailed.en, "realloc failed.\n"},
    {"memoryLeakFound", texts::memoryLeakFound.ja, texts::memoryLeakFound.en,
     "MEMORY LEAK FOUND: malloced table search failed.\n(%p [%c]%s)\n"},
    {"blocksStillAllocated", texts::blocksStillAllocated.ja, texts::blocksStillAllocated.en,
     "%d memory blocks are still allocated.\n"},
    {"brokenZmd", texts::brokenZmd.ja, texts::brokenZmd.en,
     "Error: broken ZMD file: position %lld lies outside the loaded image.\n"},
    {"code3Error", texts::code3Error.ja, texts::code3Error.en, "err in Code3(p2=%d)\n"},
    {"remarksLeftOut", texts::remarksLeftOut.ja, texts::remarksLeftOut.en,
     "\n(further remarks are left out)\n"},
    {"dataByteFault", texts::dataByteFault.ja, texts::dataByteFault.en,
     "Error: a channel message would carry the data byte %.2X; conversion stopped.\n"},
    {"bendRangeNotSet", texts::bendRangeNotSet.ja, texts::bendRangeNotSet.en,
     "\nピッチベンドはベンドレンジ12を前提にしていますが、SMFにその設定がありません。GM音源で正しく"
     "鳴らすには -i0 を用いて下さい.\n"},
    {"metaEventFault", texts::metaEventFault.ja, texts::metaEventFault.en,
     "Error: a meta event of type %.2X would carry contents no player reads; conversion "
     "stopped.\n"},
    {"deltaTooLarge", texts::deltaTooLarge.ja, texts::deltaTooLarge.en,
     "Error: delta time %d does not fit a variable-length number (the song is too long for an "
     "SMF).\n"},
    {"chunkIncomplete", texts::chunkIncomplete.ja, texts::chunkIncomplete.en,
     "Error: track buffer %d holds no complete MTrk chunk.\n"},
    {"writeBeforeBuffer", texts::writeBeforeBuffer.ja, texts::writeBeforeBuffer.en,
     "Error: write before the start of a track buffer.\n"},
    {"bufferBeyond2GiB", texts::bufferBeyond2GiB.ja, texts::bufferBeyond2GiB.en,
     "Error: the converted song grows beyond 2 GiB.\n"},
    {"destCantOpen", texts::destCantOpen.ja, texts::destCantOpen.en,
     "%s\tError: 出力ファイルを書き込み用に開けません（%s）。\n"},
    {"destCantCreate", texts::destCantCreate.ja, texts::destCantCreate.en,
     "%s\tError: 出力ファイルを作れません（%s）。\n"},
    {"destCantReplace", texts::destCantReplace.ja, texts::destCantReplace.en,
     "%s\tError: 新しいファイルを出力ファイルの場所に置けません（%s）。\n"},
    {"destIsSource", texts::destIsSource.ja, texts::destIsSource.en,
     "%s\tError: 出力ファイルが変換元のファイルそのものです。\n"},
    {"destChanged", texts::destChanged.ja, texts::destChanged.en,
     "%s\tError: 置き換えている間に出力ファイルが変わりました。\n"},
    {"writeFailedOn", texts::writeFailedOn.ja, texts::writeFailedOn.en,
     "\n%s\tError: ファイルの書き込みに失敗しました（%s）。\n"},
    {"flushFailedOn", texts::flushFailedOn.ja, texts::flushFailedOn.en,
     "\n%s\tError: ファイルのフラッシュに失敗しました（%s）。\n"},
    {"destNotSpecified", texts::destNotSpecified.ja, texts::destNotSpecified.en,
     "Error: destination file is not specified.\n"},
    {"fileNotFound", texts::fileNotFound.ja, texts::fileNotFound.en,
     "%s\tError: file not found.\n"},
    {"readError", texts::readError.ja, texts::readError.en, "%s\tError: read error.\n"},
    {"sourceUnreadable", texts::sourceUnreadable.ja, texts::sourceUnreadable.en,
     "%s\tError: can't read the source: %s.\n"},
    {"sourceTooLarge", texts::sourceTooLarge.ja, texts::sourceTooLarge.en,
     "%s\tError: the source is larger than %d MiB; no ZMD file is that large.\n"},
    {"zmdHeaderTooShort", texts::zmdHeaderTooShort.ja, texts::zmdHeaderTooShort.en,
     "Error: broken ZMD file: the 80-byte header is cut short (%lld bytes).\n"},
    {"zmdNegativeTrackCount", texts::zmdNegativeTrackCount.ja, texts::zmdNegativeTrackCount.en,
     "Error: broken ZMD file: the track table gives a negative track count (%d).\n"},
    {"banner", texts::banner.ja, texts::banner.en, "tovo v1.01 (Ovil v3β), by Q.Ximt.\n"},
    {"sourceNotSpecified", texts::sourceNotSpecified.ja, texts::sourceNotSpecified.en,
     "Error: source file is not specified.\n"},
    {"notZmdFile", texts::notZmdFile.ja, texts::notZmdFile.en, "%s: ZMDファイルではありません。\n"},
    {"olderVersionData", texts::olderVersionData.ja, texts::olderVersionData.en,
     "%s: Z-MUSIC V%dのデータです。\n"},
    {"probablyNotV3", texts::probablyNotV3.ja, texts::probablyNotV3.en,
     "%s: 多分Z-MUSIC V3のデータではありません。\n"},
    {"tooLongSwitches", texts::tooLongSwitches.ja, texts::tooLongSwitches.en,
     "Warning: too long switches.\n"},
    {"tooManySources", texts::tooManySources.ja, texts::tooManySources.en,
     "Error: too many sources are specified.\n出力ファイルの名前は -o NAME で, 複数の曲は "
     "--out-dir で指定して下さい.\n"},
    {"invalidSwitch", texts::invalidSwitch.ja, texts::invalidSwitch.en,
     "Error: %c: it's a invalid switch.\n"},
    {"eNoOutputFile", texts::eNoOutputFile.ja, texts::eNoOutputFile.en,
     "Error: -e: no output file specified.\n"},
    {"eFailedToRedirect", texts::eFailedToRedirect.ja, texts::eFailedToRedirect.en,
     "Error: -e: failed to redirect.\n"},
    {"oNoZmdFile", texts::oNoZmdFile.ja, texts::oNoZmdFile.en,
     "Error: -o: no ZMD file specidied.\n"},
    {"oEmptyName", texts::oEmptyName.ja, texts::oEmptyName.en,
     "Error: -o: the file name is empty.\n"},
    {"oNamesAFolder", texts::oNamesAFolder.ja, texts::oNamesAFolder.en,
     "Error: -o: %s names a folder, not a file.\n"},
    {"eIsTheSource", texts::eIsTheSource.ja, texts::eIsTheSource.en,
     "Error: -e: %s is the source; it is not overwritten.\n"},
    {"eIsTheDestination", texts::eIsTheDestination.ja, texts::eIsTheDestination.en,
     "Error: -e: %s is the MIDI file of this run; it is not overwritten.\n"},
    {"eHoldsASong", texts::eHoldsASong.ja, texts::eHoldsASong.en,
     "Error: -e: %s holds a ZMD or MIDI file; it is not overwritten.\n"},
    {"badChannelList", texts::badChannelList.ja, texts::badChannelList.en,
     "スイッチ指定が異常です。\n"},
    {"invalidNumber", texts::invalidNumber.ja, texts::invalidNumber.en, "invalid number.\n"},
    {"vSwitchInvalid", texts::vSwitchInvalid.ja, texts::vSwitchInvalid.en,
     "-Vスイッチの指定がおかしいです。\n"},
    {"tSwitchInvalid", texts::tSwitchInvalid.ja, texts::tSwitchInvalid.en,
     "-Tスイッチの指定がおかしいです。\n"},
    {"xSwitchNeedsDelta", texts::xSwitchNeedsDelta.ja, texts::xSwitchNeedsDelta.en,
     "-Xスイッチにはデルタタイムの引数が必要です。\n"},
    {"optionOutOfRange", texts::optionOutOfRange.ja, texts::optionOutOfRange.en,
     "オプション%s=%lldはスイッチでは指定できない値です。\n"},
    {"v2Mode", texts::v2Mode.ja, texts::v2Mode.en, "V2互換で変換します。\n"},
    {"timerBMode", texts::timerBMode.ja, texts::timerBMode.en, "FM TIMER-Bモードで変換します。\n"},
    {"timerAMode", texts::timerAMode.ja, texts::timerAMode.en, "FM TIMER-Aモードで変換します。\n"},
    {"allocationEntry", texts::allocationEntry.ja, texts::allocationEntry.en, "%p %d %s\n"},
    {"cantKeyOn", texts::cantKeyOn.ja, texts::cantKeyOn.en, "ch%d:can't keyon.\n"},
    {"tempoRange", texts::tempoRange.ja, texts::tempoRange.en,
     "Warning: tempo value(%d) must be in between 30 to 300.\n"},
    {"unknownTrackCommand", texts::unknownTrackCommand.ja, texts::unknownTrackCommand.en,
     "(err trk%d [%.2X])"},
    {"pcmMode", texts::pcmMode.ja, texts::pcmMode.en, "[%d PCM_MODE]"},
    {"slotSeparation", texts::slotSeparation.ja, texts::slotSeparation.en, "[%d SLOT_SEPARATION]"},
    {"fmFeedback", texts::fmFeedback.ja, texts::fmFeedback.en, "[%d @F]"},
    {"opmRegister", texts::opmRegister.ja, texts::opmRegister.en, "[%d OPM]"},
    {"gateRatio", texts::gateRatio.ja, texts::gateRatio.en, "[Q/@Q %d]"},
    {"songDoesNotEnd", texts::songDoesNotEnd.ja, texts::songDoesNotEnd.en,
     "Error: the song does not end within %d ticks; conversion stopped.\n"},
    {"trackRunsEndlessly", texts::trackRunsEndlessly.ja, texts::trackRunsEndlessly.en,
     "Error: track %d runs its commands endlessly without time passing; conversion stopped.\n"},
    {"workLimitReached", texts::workLimitReached.ja, texts::workLimitReached.en,
     "エラー: 曲の%dティック目で変換の作業量が上限に達したため、変換を中止しました。\n"},
    {"loopWithoutDo", texts::loopWithoutDo.ja, texts::loopWithoutDo.en,
     "\nTrk:%d [do]がないのに[loop]があります。\n"},
    {"returnWithoutCall", texts::returnWithoutCall.ja, texts::returnWithoutCall.en,
     "\nTrk:%d [return] without a call before it: the track ends here.\n"},
    {"makeCommonUnknown", texts::makeCommonUnknown.ja, texts::makeCommonUnknown.en,
     "makeCommon:%.2x?\n"},
    {"ppcError", texts::ppcError.ja, texts::ppcError.en, "PPC ERROR\n"},
    {"titleLine", texts::titleLine.ja, texts::titleLine.en, "%s%s"},
    {"titleLabel", texts::titleLabel, texts::titleLabel, "TITLE:"},
    {"composerLabel", texts::composerLabel, texts::composerLabel, "作曲者:"},
    {"waveNotRegistered", texts::waveNotRegistered.ja, texts::waveNotRegistered.en,
     "未登録の波形no.%dを使おうとしました。\n"},
    {"songTextCut", texts::songTextCut.ja, texts::songTextCut.en, "…"},
    {"debugUnknown", texts::debugUnknown.ja, texts::debugUnknown.en, "[seq%d]"},
    {"keySignatureLeftOut", texts::keySignatureLeftOut.ja, texts::keySignatureLeftOut.en,
     "調号(sf=%d, mi=%d)は範囲外なので書き込みません。\n"},
    {"commonExclusiveLength", texts::commonExclusiveLength.ja, texts::commonExclusiveLength.en,
     "Error: broken ZMD file: the exclusive message at position %lld gives the length %u.\n"},
    {"commonItemsTooDeep", texts::commonItemsTooDeep.ja, texts::commonItemsTooDeep.en,
     "Error: broken ZMD file: item blocks nested deeper than %d at position %lld.\n"},
    {"commonWaitBackwards", texts::commonWaitBackwards.ja, texts::commonWaitBackwards.en,
     "Error: broken ZMD file: the wait at position %lld goes back in time.\n"},
    {"commonTooLong", texts::commonTooLong.ja, texts::commonTooLong.en,
     "Error: the common section lasts more than %d ticks; conversion stopped.\n"},
    {"initSpacingTooLong", texts::initSpacingTooLong.ja, texts::initSpacingTooLong.en,
     "エラー: -i%dでは初期化命令に%lldティックかかり、曲が%dティック以内に始まらないため、変換を中止しました。\n"},
    {"unpairedCutMark", texts::unpairedCutMark.ja, texts::unpairedCutMark.en,
     "[@]が1個足りないか多すぎます。\n"},
    {"cutSystemStatus", texts::cutSystemStatus.ja, texts::cutSystemStatus.en, "F?(%.2x): error!\n"},
    {"cutNoStatusBeforeStart", texts::cutNoStatusBeforeStart.ja, texts::cutNoStatusBeforeStart.en,
     "[@%.2X]err\n"},
    {"cutNoStatusInPassage", texts::cutNoStatusInPassage.ja, texts::cutNoStatusInPassage.en,
     "err_[%.2X]\n"},
    {"cutChunkUnreadable", texts::cutChunkUnreadable.ja, texts::cutChunkUnreadable.en,
     "Warning: a track chunk does not end with its end-of-track event; no passage is cut.\n"},
    {"longHelp", texts::longHelp.ja, texts::longHelp.en, R"(使用法：tovo [スイッチ] SONG[.ZMD]
        tovo [スイッチ] --out-dir=DIR SONG...
        tovo -c [スイッチ] SONG[.ZMD] > out.mid
ZMDファイル(X68000のZ-MUSIC V3の曲データ)をスタンダードMIDIファイルに変換します.

スイッチ(- か / の後に1文字.大文字小文字は問わず,1つの引数にまとめて書けます):
  -lN      [do]～[loop] 展開回数(def=2); -l0 展開しない,
           -l256 ループマーカーの間に1回だけ書く
  -fN      展開終了時のF.O.スピード(def=20); -f0 F.O.しない
  -xN      共通コマンド部のエクスクルーシブ送信ウエイト(def=0)
  -tN      テンポ値のTIMER: 0 MIDI(def), 1 FM-TIMER B(-v2時のdef),
           2 FM-TIMER A
  -vN      曲が想定しているZ-MUSICのバージョン: 3(def) か 2
  -u       テンポ値の計算に四捨五入を用いる(def=切り捨て)
  -r       @Rに応じてキーオフ処理を省略する(def=off)
  -i, -iN  ドライバが送る初期化命令もNティック間隔で埋め込む(def=off);
           -i0 ベンドレンジの設定のみ
  -s       すべてのメッセージにステータスを書く(def=ランニングステータス)
  -pLIST   指定したチャンネルのみ変換する(def=全チャンネル)
  -mLIST   指定したチャンネルをミュートする(def=なし)
  -o NAME  MIDIファイルの名前(-o - は標準出力)
  -c       MIDIファイルを標準出力に書く
  -e NAME  エラー出力をファイルNAMEに書く
  -h1      tipsを出力                 -?  短い使用法を出力
  --out-dir=DIR, --out-dir DIR  各SONGをDIRに変換し,1曲1行で報告する
  --info SONG...  各SONGの中身を変換せずに表示する; --json でJSON
  --soundfont[=FILE]  曲のFM音色をSoundFont(NAME.sf2)にも書き出す
  --voices FILE  曲が定義しないFM音色をFILE(ZMD)から取る
  -h, --help  このヘルプを出力        --version  バージョンを出力
  --       スイッチの終わり: 以降の引数はすべて曲の名前(-x.zmd も)

チャンネルリスト: チャンネルと範囲をコンマで区切る. チャンネルはポート文字
a～d(省略時はポートA)と番号1～16:
  -p1,3-5   -pa1-a4   -p5- (5～16)   -p-3 (1～3)   -pb1-b16 (ポートB全部)

ファイル名: SONGはそのまま,なければ.ZMDを付けて読む. - は標準入力(-c か -o
と共に). -oなしのMIDIファイルはSONGの拡張子を.MIDにした名前でカレント
ディレクトリに(--out-dir時はDIRに)書く. -o NAMEは.mid(大文字小文字問わず)で
終わる名前をそのまま使い,ほかの名前は拡張子を.MIDにする.

メッセージはja*ロケールで日本語,ほかで英語(C, POSIX, C.UTF-8も): LANGUAGE,
LC_ALL, LC_MESSAGES, LANGの順(C, POSIXではLANGUAGEを見ない). 文字コードは
ロケールのもの(UTF-8, Shift-JIS, C/POSIXではASCII)です.

例:
  tovo song.zmd                    song.MIDを書く
  tovo -l3 -i0 -o out.mid song     songかsong.ZMDを読み,out.midを書く
  tovo --out-dir=midi *.zmd        曲ごとにmidi/NAME.MIDを書く
)"},
    {"versionText", texts::versionText.ja, texts::versionText.en,
     "tovo 1.01 (Ovil v3β), by Q.Ximt.\nX68000のZ-MUSIC "
     "V3の曲データ(ZMD)を,ドライバの演奏のモデルで再生して\nスタンダードMIDIファイルに変換します."
     "\n"},
    {"unknownLongOption", texts::unknownLongOption.ja, texts::unknownLongOption.en,
     "Error: %s: そのようなオプションはありません(tovo --help を参照).\n"},
    {"outDirNoName", texts::outDirNoName.ja, texts::outDirNoName.en,
     "Error: --out-dir: 出力先のディレクトリが指定されていません.\n"},
    {"outDirConflict", texts::outDirConflict.ja, texts::outDirConflict.en,
     "Error: --out-dir は -o や -c と共には使えません.\n"},
    {"fileWritten", texts::fileWritten.ja, texts::fileWritten.en, "%s を書き出しました.\n"},
    {"songWritten", texts::songWritten.ja, texts::songWritten.en, "%s: %s を書き出しました.\n"},
    {"songFailed", texts::songFailed.ja, texts::songFailed.en,
     "%s: 変換できませんでした(終了コード %d).\n"},
    {"destinationTaken", texts::destinationTaken.ja, texts::destinationTaken.en,
     "Error: %s は %s から書き出し済みです. %s は変換しません.\n"},
    {"songNameTaken", texts::songNameTaken.ja, texts::songNameTaken.en,
     "%s: 変換しませんでした: %s は %s から書き出し済みです(終了コード %d).\n"},
    {"outDirCantMake", texts::outDirCantMake.ja, texts::outDirCantMake.en,
     "Error: --out-dir: %s: ディレクトリを作れません: %s.\n"},
    {"infoHeading", texts::infoHeading.ja, texts::infoHeading.en, "%s\n"},
    {"infoTitle", texts::infoTitle.ja, texts::infoTitle.en, "  タイトル: %s\n"},
    {"infoNoTitle", texts::infoNoTitle.ja, texts::infoNoTitle.en, "  タイトル: なし\n"},
    {"infoLength", texts::infoLength.ja, texts::infoLength.en,
     "  長さ: %.2f 秒 (%lld ティック, 4分音符 %d ティック)\n"},
    {"infoOnePass", texts::infoOnePass.ja, texts::infoOnePass.en,
     "  1回分の長さ: %.2f 秒 (%lld ティック)\n"},
    {"infoTempoOne", texts::infoTempoOne.ja, texts::infoTempoOne.en, "  テンポ: %.2f BPM\n"},
    {"infoTempo", texts::infoTempo.ja, texts::infoTempo.en, "  テンポ: %.2f～%.2f BPM\n"},
    {"infoLoop", texts::infoLoop.ja, texts::infoLoop.en,
     "  ループ: %.2f 秒から %.2f 秒まで (1回分の %d～%d ティック)\n"},
    {"infoNoLoop", texts::infoNoLoop.ja, texts::infoNoLoop.en, "  ループ: なし\n"},
    {"infoTracks", texts::infoTracks.ja, texts::infoTracks.en, "  トラック: %d\n"},
    {"infoTrack", texts::infoTrack.ja, texts::infoTrack.en, "    %3d  %-10s 音符 %6lld"},
    {"infoTrackLoop", texts::infoTrackLoop.ja, texts::infoTrackLoop.en, "  ループ %d～%d"},
    {"infoTrackOff", texts::infoTrackOff.ja, texts::infoTrackOff.en,
     "    %3d  演奏しないトラック\n"},
    {"infoVoices", texts::infoVoices.ja, texts::infoVoices.en, "  FM音色: %d\n"},
    {"infoVoicesRedefined", texts::infoVoicesRedefined.ja, texts::infoVoicesRedefined.en,
     "  FM音色: %d (定義 %d 個, 同じ番号は後の定義が有効)\n"},
    {"infoVoice", texts::infoVoice.ja, texts::infoVoice.en, "    @%-5d プログラム %5d  接続 %d"},
    {"infoRemarks", texts::infoRemarks.ja, texts::infoRemarks.en, "  変換時のメッセージ:\n"},
    {"jsonWithoutInfo", texts::jsonWithoutInfo.ja, texts::jsonWithoutInfo.en,
     "Error: --json は --info と共に使います.\n"},
    {"infoConflict", texts::infoConflict.ja, texts::infoConflict.en,
     "Error: --info は -o や -c や --out-dir と共には使えません.\n"},
    {"infoFm", texts::infoFm.ja, texts::infoFm.en, "FM %d"},
    {"infoAdpcm", texts::infoAdpcm.ja, texts::infoAdpcm.en, "ADPCM %d"},
    {"infoMidi", texts::infoMidi.ja, texts::infoMidi.en, "MIDI %c%d"},
    {"infoOtherSource", texts::infoOtherSource.ja, texts::infoOtherSource.en, "%04X:%d"},
    {"infoProgram", texts::infoProgram.ja, texts::infoProgram.en, " @%d"},
    {"infoProgramBank", texts::infoProgramBank.ja, texts::infoProgramBank.en, " @%d(%d:%d)"},
    {"infoTrackName", texts::infoTrackName.ja, texts::infoTrackName.en, "  \"%s\""},
    {"infoRemark", texts::infoRemark.ja, texts::infoRemark.en, "    %s\n"},
    {"outDirNoSong", texts::outDirNoSong.ja, texts::outDirNoSong.en,
     "Error: --out-dir: 変換する曲が指定されていません.\n"},
    {"songProgress", texts::songProgress.ja, texts::songProgress.en, "%d/%d曲目: %s\n"},
    {"songsSummary", texts::songsSummary.ja, texts::songsSummary.en,
     "%d曲中%d曲を変換しました(失敗 %d曲).\n"},
    {"smfToTerminal", texts::smfToTerminal.ja, texts::smfToTerminal.en,
     "Error: -c: MIDIデータは端末には書き出しません. 標準出力をファイルかパイプに向けるか, -o NAME "
     "を使って下さい.\n"},
    {"soundFontNoFmTrack", texts::soundFontNoFmTrack.ja, texts::soundFontNoFmTrack.en,
     "SoundFont: FMトラックのない曲です. SoundFont は書き出しません.\n"},
    {"soundFontMissingVoices", texts::soundFontMissingVoices.ja, texts::soundFontMissingVoices.en,
     "SoundFont: FM音色 %s は曲にも音色ファイル(--voices)にも定義がありません. そのプリセットは作りません.\n"},
    {"soundFontNoVoice", texts::soundFontNoVoice.ja, texts::soundFontNoVoice.en,
     "SoundFont: 曲が使うFM音色はどれも定義されていません. SoundFont は書き出しません.\n"},
    {"soundFontOverWork", texts::soundFontOverWork.ja, texts::soundFontOverWork.en,
     "Error: FM音色の SoundFont を作る作業が上限を超えます.\n"},
    {"soundFontNoName", texts::soundFontNoName.ja, texts::soundFontNoName.en,
     "Error: --soundfont=: ファイル名がありません.\n"},
    {"soundFontWithStdout", texts::soundFontWithStdout.ja, texts::soundFontWithStdout.en,
     "Error: -c と共に使う --soundfont にはファイル名が要ります(--soundfont=FILE).\n"},
    {"soundFontNamedWithOutDir", texts::soundFontNamedWithOutDir.ja,
     texts::soundFontNamedWithOutDir.en,
     "Error: --out-dir と共には --soundfont=FILE ではなく --soundfont を使います.\n"},
    {"soundFontWithInfo", texts::soundFontWithInfo.ja, texts::soundFontWithInfo.en,
     "Error: --soundfont や --voices は --info と共には使えません.\n"},
    {"voicesWithoutSoundFont", texts::voicesWithoutSoundFont.ja, texts::voicesWithoutSoundFont.en,
     "Error: --voices は --soundfont と共に使います.\n"},
    {"voicesNoName", texts::voicesNoName.ja, texts::voicesNoName.en,
     "Error: --voices: 音色ファイルが指定されていません.\n"},
    {"voicesCantOpen", texts::voicesCantOpen.ja, texts::voicesCantOpen.en,
     "%s\tError: 音色ファイルを開けません(%s).\n"},
    {"soundFontIsMidiFile", texts::soundFontIsMidiFile.ja, texts::soundFontIsMidiFile.en,
     "%s\tError: SoundFont の出力先が MIDI ファイルと同じです.\n"},
    {"soundFontSharedPreset", texts::soundFontSharedPreset.ja, texts::soundFontSharedPreset.en,
     "SoundFont: バンクをコントロール0だけで選ぶプレーヤーでは FM音色 @%d はバンク %d, プログラム %d の @%d のプリセットで鳴ります.\n"},
    {"soundFontFailed", texts::soundFontFailed.ja, texts::soundFontFailed.en,
     "Error: FM音色の SoundFont を作れません: %s.\n"},
};

// The usage text, an end mark, the tips text, an end mark.
const char* const kHelpLines[] = {
    // usage
    "使用法：tovo [-switches] infile[.ZMD] [-o outfile[.MID]]",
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
    "tovo --help で、すべてのスイッチと例を出力します.",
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

// The printf conversions of a text, in order: both forms of a text are
// formatted with the same arguments.
std::vector<std::string> conversionsOf(const std::string& format) {
    static const std::regex conversion(R"(%[-+ #0]*[0-9]*(?:\.[0-9]+)?(?:ll|l|h|hh|z)?[a-zA-Z%])");
    std::vector<std::string> found;
    for (std::sregex_iterator it(format.begin(), format.end(), conversion), end; it != end; ++it)
        found.push_back(it->str());
    return found;
}

// Kana, kanji and full-width forms: what an English text must not hold.
bool holdsJapanese(const std::string& utf8) {
    std::u32string wide;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + static_cast<size_t>(k) < utf8.size(); ++k)
            point = (point << 6) |
                    (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        if ((point >= 0x3000 && point <= 0x9FFF) || (point >= 0xFF00 && point <= 0xFFEF))
            return true;
        i += static_cast<size_t>(length);
    }
    return false;
}

TEST(Texts, EveryEnglishFormIsEnglishAndTakesTheSameArguments) {
    int translated = 0;
    for (const TextCase& text : kTexts) {
        SCOPED_TRACE(text.name);
        // The label a song's own title may start with; it is matched in the
        // song, not printed in a language.
        if (std::string(text.name) == "composerLabel") continue;
        ASSERT_NE(text.english, nullptr);
        std::string english = decodeCp932(text.english);
        EXPECT_FALSE(holdsJapanese(english)) << english;
        EXPECT_EQ(conversionsOf(text.english), conversionsOf(text.bytes));
        if (std::string(text.english) != text.bytes) ++translated;
    }
    // Every text the tool printed in Japanese has a form of its own.
    for (const TextCase& text : kTexts) {
        if (holdsJapanese(text.readable) && std::string(text.name) != "composerLabel") {
            EXPECT_STRNE(text.english, text.bytes) << text.name;
        }
    }
    EXPECT_GT(translated, 0);
}

TEST(Texts, EveryHelpLineHasAnEnglishLineAndTheEndMarksStand) {
    for (const texts::Text& line : texts::helpLines) {
        if (line.ja == nullptr) {
            EXPECT_EQ(line.en, nullptr);
            continue;
        }
        ASSERT_NE(line.en, nullptr) << line.ja;
        EXPECT_FALSE(holdsJapanese(decodeCp932(line.en))) << line.en;
    }
}

TEST(Texts, HelpLinesDecodeToTheUsageAndTipsTexts) {
    constexpr size_t expectedCount = sizeof(kHelpLines) / sizeof(kHelpLines[0]);
    ASSERT_EQ(sizeof(texts::helpLines) / sizeof(texts::helpLines[0]), expectedCount);
    for (size_t i = 0; i < expectedCount; ++i) {
        if (kHelpLines[i] == nullptr) {
            EXPECT_EQ(texts::helpLines[i].ja, nullptr) << "line " << i;
            continue;
        }
        ASSERT_NE(texts::helpLines[i].ja, nullptr) << "line " << i;
        EXPECT_EQ(decodeCp932(texts::helpLines[i].ja), kHelpLines[i]) << "line " << i;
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
    const std::regex declaration(R"(inline constexpr (?:Text|const char\* ) ?(\w+)(?: =|\{))");
    int declared = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it) {
        ++declared;
        EXPECT_TRUE(listed.count((*it)[1].str())) << (*it)[1].str() << " has no row";
    }
    EXPECT_GT(declared, 0);
}

}  // namespace
