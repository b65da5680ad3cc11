/*
 * Builds a fixed set of small songs, command byte by command byte, and returns each as a finished
 * image under a file name. Every song has its own builder: tracks are added to it, or a common
 * section first, and save then builds the image and appends it to the list. The bytes are written
 * raw, so leaving one out or adding one shifts the meaning of those after it. Labels stand in for
 * offsets that would otherwise have to be counted by hand.
 */
#include "support/fuzz_seeds.h"

#include "support/zmd_builder.h"

std::vector<FuzzSeed> fuzzSeeds() {
    std::vector<FuzzSeed> seeds;
    auto save = [&seeds](const char* name, ZmdBuilder& song) {
        seeds.push_back({name, song.build()});
    };

    ZmdBuilder notes;
    notes.track()
        .bytes({0x3C, 48, 40, 0x80, 0x40, 0, 0x80, 0x88, 0x43, 48, 0x80, 0x00, 0x64, 0x80, 12, 12})
        .end();
    notes.track({.stepDivider = 1, .channel = 1})
        .bytes({0x30, 0x80, 0x00, 24, 0xC5, 0x30, 24, 0x80, 0x60})
        .end();
    save("notes.zmd", notes);

    ZmdBuilder repeats;
    // The first word after 0xCD is the number of passes less one, so 2 plays the body three times;
    // the second is the running counter and starts at 0. The 0xCE at the end refers back to the
    // first of these words.
    ZmdStream& r = repeats.track({.portWord = 0xFFFF, .channel = 3, .comment = "rep"});
    r.bytes({0xCD})
        .label("count")
        .u16(2)
        .u16(0)
        .bytes({0x3C, 12, 10, 0x80, 0x81, 6})
        .bytes({0xCE})
        .refBackward("count")
        .end();
    // A track with nothing in it but the end command.
    repeats.track({.portWord = 0x7FFF}).end();
    save("repeats.zmd", repeats);

    ZmdBuilder glides;
    ZmdStream& g = glides.track({.portWord = 0x8001, .channel = 9});
    g.bytes({0x9E, 1, 0x3C, 24, 0x80, 0x00, 0x80, 0x3E, 24, 20, 0x80});
    g.bytes({0x84, 0xBC, 0xC0, 4, 8, 24, 20, 0x70, 0x85, 0x3C, 0x40, 24, 20, 0x80});
    g.bytes({0xB8})
        .u16(0x0400)
        .bytes({0xB9})
        .u16(0xFFC0)
        .bytes({0x98, 1, 0x3C, 24, 20, 0x80})
        .end();
    save("glides.zmd", glides);

    ZmdBuilder tempo;
    ZmdStream& t = tempo.track();
    // 0xFFF6 has the bits of -10 in a signed 16-bit word.
    t.bytes({0xC3}).u16(150).bytes({0x3C, 24, 20, 0x80, 0xC4}).u16(0xFFF6);
    t.bytes({0xC1})
        .u16(200)
        .bytes({0xC2})
        .u16(1)
        .bytes({0xBE})
        .u16(0)
        .bytes({0x3C, 24, 20, 0x80})
        .end();
    save("tempo.zmd", tempo);

    // The common section: tempo, title, comment, a wave shape, an exclusive
    // with its comment, a wait, an item block and the port.
    ZmdBuilder common;
    ZmdStream& cs = common.common();
    // Each text is closed by a zero byte written separately. The 0 before 0x44 ends the title, and
    // the 0 that ends the name "wv" opens a later statement.
    cs.bytes({0x08})
        .u16(150)
        .bytes({0x40})
        .text("TITLE:seed")
        .bytes({0, 0x44})
        .text("c")
        .bytes({0});
    cs.bytes({0x1C})
        .u16(8)
        .u32(8)
        .bytes({1})
        .bytes(std::vector<uint8_t>(16, 0))
        .bytes({2})
        .text("wv");
    cs.bytes({0}).u16(0x4000).u16(0xC000).u16(0x2000).u16(0);
    // The 32-bit number counts the message bytes after it, here the 5 from 0xF0 to 0xF7, so the
    // two must be changed together.
    cs.bytes({0x34, 0, 1}).text("x").u32(5).bytes({0xF0, 0x41, 0x10, 0x42, 0xF7});
    cs.bytes({0x4C}).u32(1).bytes({0x20}).bytes(std::vector<uint8_t>(8, 0)).bytes({0, 0});
    cs.bytes({0x00, 0x02}).bytes(std::vector<uint8_t>(12, 0)).u16(0).bytes({0x30, 1, 0xFF});
    common.track().bytes({0xB0}).u16(0x8000).bytes({0xE2, 1, 1}).u16(64).bytes({0xE3, 1}).u16(8);
    common.track().bytes({0x3C, 96, 90, 100}).end();
    save("common.zmd", common);

    // Streams, exclusives, texts and lyrics of the second bank.
    ZmdBuilder streams;
    ZmdStream& st = streams.track({.channel = 2});
    // The second stream has no status byte. Its 0x3E 0x64 is a note-on only through MIDI running
    // status, carried over from the 0x90 of the first.
    st.bytes({0xF4, 0})
        .u32(3)
        .bytes({0x90, 0x3C, 0x64})
        .bytes({0xF4, 0})
        .u32(2)
        .bytes({0x3E, 0x64});
    st.bytes({0xF4, 1, 'l'}).u32(7).bytes({0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0xF7});
    st.bytes({0xCA, 0x41, 0x10, 0x42, 0xF3, 0x41, 0}).u32(4).bytes({0x40, 0x00, 0x7F, 0x00});
    // 0u - 3u wraps to 0xFFFFFFFD, which is minus the length of "abc".
    st.bytes({0xD2, 0})
        .u32(0u - 3u)
        .text("abc")
        .bytes({0xF8})
        .u32(0)
        .bytes({0, 0, 0, 0})
        .text("la");
    st.bytes({0, 0x3C, 24, 20, 0x80, 0xDE, 0x81, 0, 127}).u16(1).u16(5);
    st.bytes({0xF0, 0x1F, 40, 0, 10, 0, 0, 0xF6, 1, 0xC0}).u16(2).u16(10);
    st.bytes({0x40, 24, 20, 0x80, 0x43, 24, 20, 0x80}).end();
    save("streams.zmd", streams);

    // Jump flags, a call and its return, pass branches inside a repeat.
    ZmdBuilder jumps;
    ZmdStream& j = jumps.track();
    // 0xD0 refers ahead to the zero byte behind 0xD3, which is the flag of that jump; the jump's
    // own target is skip, past the first note.
    j.label("first")
        .bytes({0xD0})
        .refForward("flag")
        .bytes({0xD3})
        .label("flag")
        .bytes({0})
        .refForward("skip");
    j.bytes({0x3C, 12, 10, 0x80}).label("skip").bytes({0xD4, 0}).refForward("rep");
    // Both words of the repeat get a label, because 0xCE refers back to the count while the
    // branches 0xD8 and 0xD9 refer back to the counter.
    j.label("rep").bytes({0xCD}).label("count").u16(2).label("counter").u16(0);
    j.bytes({0xD8}).u16(1).refBackward("counter").refForward("second");
    j.bytes({0x40, 12, 10, 0x80})
        .label("second")
        .bytes({0xD9})
        .refBackward("counter")
        .refForward("out");
    j.bytes({0x43, 12, 10, 0x80, 0xCE}).refBackward("count").label("out").end();
    // This part lies behind the track's end command, so only the call from the second track
    // reaches it; 0xF9 returns.
    j.label("sub").bytes({0x30, 6, 6, 0x80, 0xF9});
    jumps.track({.channel = 1}).bytes({0xD5}).u16(0xFFFF).label("offset").u32(0).end();
    // The call's offset counts from the first track's first command byte.
    jumps.build();
    // The labels have positions once the song has been built. That first image is dropped, and
    // save builds again with the patch in place.
    int64_t offset = jumps.positionOf("sub") - jumps.positionOf("first");
    // The offset goes in high byte first, with the upper two bytes fixed at 0, so it must stay
    // below 65536: 300 would be written as 0, 0, 1, 44.
    jumps.patch(jumps.positionOf("offset"),
                {0, 0, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)});
    save("jumps.zmd", jumps);

    // [do]..[loop] with [!] and [@] marks and signatures; a track waiting for
    // another's signal.
    ZmdBuilder marks;
    ZmdStream& m = marks.track();
    m.bytes({0xC5, 4, 0, 1, 0, 0xC5, 5, 0, 3, 4, 0xC5, 1, 0, 0x3C, 24, 20, 0x80});
    m.bytes({0xC5, 2, 0, 0x3E, 24, 20, 0x80, 0xC5, 3, 0, 0x40, 24, 20, 0x80, 0xC5, 3, 0});
    m.bytes({0xBE}).u16(1).bytes({0xF5}).u32(0).bytes({0x41, 24, 20, 0x80}).end();
    // This track opens with its wait, so its one note depends on the signal from the first track.
    marks.track({.channel = 1}).bytes({0xFB, 0x30, 24, 20, 0x80}).end();
    save("marks.zmd", marks);

    // Controller modulation, track fader, auto-bend and depth changes.
    ZmdBuilder modulation;
    ZmdStream& md = modulation.track();
    // The flags 0xF0 include 0x10, the inversion, so one more byte follows the two values 64;
    // without that bit the final 0 would not belong here.
    md.bytes({0xF7, 0, 0xF0, 11, 64, 64, 0, 0xE5, 0, 1, 1, 20, 0xE6, 0, 1}).u16(6);
    md.bytes({0xE7, 0}).u16(1).u16(4).bytes({0xDB, 0, 0x70, 8, 2, 4, 0xDA, 0x70, 4, 4, 4});
    md.bytes({0xB3, 2, 1, 0xB4, 2, 0, 0xB5, 2, 0x80}).u16(0).bytes({0xC9, 2}).u16(2);
    md.bytes({0xE0, 0xF0}).u16(0).u16(0x0400).u16(2).u16(8).bytes({0x90, 100});
    // The flag byte 7 has its three low bits set, and each calls for a value: the word 0x0200,
    // then the bytes 0x40 and 0.
    md.bytes({0xD6}).u16(0x7FFE).u16(0).bytes({7}).u16(0x0200).bytes({0x40, 0});
    // Lengths from 128 up take two bytes, the first with 0x80 added: 0x81 0x00 is a step of 256
    // and 0x80 0xF0 a gate of 240. The modulation is thus switched by 0x95 and 0x96 between a long
    // note and a short one.
    md.bytes({0x3C, 0x81, 0x00, 0x80, 0xF0, 0x80, 0x95, 0xFF, 0x96, 0xFF, 0x3E, 96, 90, 0x80})
        .end();
    save("modulation.zmd", modulation);

    // FM voices of the common section, one named in cp932 ("曲 Low"), which
    // an FM track selects.
    ZmdBuilder voices;
    voices.common()
        .voice({.number = 0, .af = 7 * 8 + 5, .name = "\x8B\xC8 Low  "})
        .voice({.number = 1, .af = 4})
        .end();
    voices.track({.portWord = 0x0000})
        .bytes({0xC7, 0x00, 0x00, 0x3C, 48, 48, 0x64, 0xC7, 0x00, 0x01, 0x40, 48, 48, 0x64})
        .end();
    save("voices.zmd", voices);
    return seeds;
}
