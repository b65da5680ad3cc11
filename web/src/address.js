// The switches in the page's address, so that a link reproduces a
// conversion: the fragment holds the switches that differ from the page's
// defaults, named after the command's (l, f, i, v, s, m). A value read from
// an address goes into the form as it stands, so that one out of range is
// marked there as one typed would be.

const $ = (id) => document.getElementById(id);

// The form as plain values, as typed.
export function formState() {
  return {
    loop: document.querySelector('input[name=loop]:checked').value,
    passes: $('passes').value,
    fade: $('fade').value,
    init: document.querySelector('input[name=init]:checked').value,
    v2: $('v2').checked,
    status: $('status-every').checked,
    leaveOut: $('leave-out').value,
  };
}

const DEFAULTS = { loop: 'passes', passes: '2', fade: '20', init: 'bend', v2: false, status: false, leaveOut: '' };

export function stateToFragment(state) {
  const parts = new URLSearchParams();
  if (state.loop === 'marked') parts.set('l', '256');
  else if (state.loop === 'none') parts.set('l', '0');
  else if (state.passes.trim() !== DEFAULTS.passes) parts.set('l', state.passes.trim());
  if (state.fade.trim() !== DEFAULTS.fade) parts.set('f', state.fade.trim());
  if (state.init !== DEFAULTS.init) parts.set('i', state.init);
  if (state.v2) parts.set('v', '2');
  if (state.status) parts.set('s', '1');
  if (state.leaveOut.trim() !== '') parts.set('m', state.leaveOut.trim());
  return parts.toString();
}

// Anything the fragment does not name keeps its default; a value that is
// not one of the choices is left out.
export function fragmentToState(fragment) {
  const parts = new URLSearchParams(fragment.replace(/^#/, ''));
  const state = { ...DEFAULTS };
  const loop = parts.get('l');
  if (loop === '256') state.loop = 'marked';
  else if (loop === '0') state.loop = 'none';
  else if (loop !== null) state.passes = loop;
  if (parts.has('f')) state.fade = parts.get('f');
  if (['none', 'bend', 'all'].includes(parts.get('i'))) state.init = parts.get('i');
  state.v2 = parts.get('v') === '2';
  state.status = parts.get('s') === '1';
  if (parts.has('m')) state.leaveOut = parts.get('m');
  return state;
}

export function applyState(state) {
  $(`loop-${state.loop}`).checked = true;
  $('passes').value = state.passes;
  $('fade').value = state.fade;
  $(`init-${state.init}`).checked = true;
  $('v2').checked = state.v2;
  $('status-every').checked = state.status;
  $('leave-out').value = state.leaveOut;
}
