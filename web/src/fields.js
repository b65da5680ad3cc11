// A number field of the switches: a value out of its range, or no number at
// all, is marked in the field and a note beside it says which value is used
// instead; once the reader leaves the field, the field shows that value.

function noteOf(input) {
  const id = `${input.id}-note`;
  let note = document.getElementById(id);
  if (!note) {
    note = document.createElement('span');
    note.id = id;
    note.className = 'field-note';
    note.setAttribute('aria-live', 'polite');
    input.closest('.row').append(note);
    input.setAttribute('aria-describedby', [input.getAttribute('aria-describedby'), id].filter(Boolean).join(' '));
  }
  return note;
}

// The value the conversion uses; the field is marked when it differs from
// what was typed.
export function checkedNumber(input, low, high, fallback, texts) {
  const typed = input.value.trim();
  const n = /^[+-]?\d+$/.test(typed) ? Number.parseInt(typed, 10) : Number.NaN;
  const used = Number.isFinite(n) ? Math.min(high, Math.max(low, n)) : fallback;
  const wrong = used !== n;
  input.setAttribute('aria-invalid', wrong ? 'true' : 'false');
  const note = document.getElementById(`${input.id}-note`);
  if (wrong) noteOf(input).textContent = Number.isFinite(n) ? texts.outOfRange(n, low, high, used) : texts.notANumber(used);
  else if (note) note.textContent = '';
  return used;
}

// On leaving the field the value used replaces the one typed; the note
// stays, so that the correction is seen.
export function correctOnLeaving(input, low, high, fallback, texts) {
  input.addEventListener('change', () => {
    const used = checkedNumber(input, low, high, fallback, texts);
    if (input.getAttribute('aria-invalid') === 'true') {
      input.value = String(used);
      input.setAttribute('aria-invalid', 'false');
    }
  });
}
