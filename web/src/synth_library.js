// The synthesiser's library, bundled apart from the page's script so that
// it travels after the page is usable, with the SoundFont: the page loads
// it from the cache and finds it as window.tovoSynthLibrary.
import { BasicMIDI, MIDIMessage } from 'spessasynth_core';
import { Sequencer, WorkletSynthesizer } from 'spessasynth_lib';

window.tovoSynthLibrary = { BasicMIDI, MIDIMessage, Sequencer, WorkletSynthesizer };
