// The host's one script: after an error page's "Back", puts what the
// technician had typed back into the fields of the page shown again.
document.addEventListener('DOMContentLoaded', function () {
  var holder = document.getElementById('OVWLBTyped');
  var form = document.forms[0];
  if (!holder || !form) return;
  var typed = JSON.parse(holder.getAttribute('data-fields') || '[]');
  var posted = {};
  typed.forEach(function (pair) { posted[pair[0].toLowerCase()] = pair[1]; });
  Array.prototype.forEach.call(form.elements, function (el) {
    if (!el.name || el.name.indexOf('OVWLB') === 0) return;
    if (el.type === 'hidden' || el.type === 'submit' || el.type === 'password') return;
    var key = el.name.toLowerCase();
    if (el.type === 'checkbox') { el.checked = key in posted; return; }
    if (key in posted) el.value = posted[key];
  });
});
