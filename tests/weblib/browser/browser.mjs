// Drives chromium through the technician's pages: start page, a wrong
// password, login, the request list, sorting, an error page and its way
// back, logout; on a desk screen and on a phone. Screenshots go to $SHOTS.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import assert from 'node:assert/strict';
import { workPages } from './workPages.mjs';

const url = process.argv[2];
const { CHROMIUM, WLBSEED, DATA, SHOTS } = process.env;
const password = 'Field-Work-1';
let passed = 0;
let failed = 0;

// The rows of a SELECT on the test's database, each an array of texts.
function query(sql) {
  const out = execFileSync(WLBSEED, ['query', DATA, sql]).toString();
  return out.split('\n').filter((line) => line.length > 0).map((line) => line.split('|'));
}

function exec(sql) {
  execFileSync(WLBSEED, ['exec', DATA, sql]);
}

function logins(user) {
  return Number(execFileSync(WLBSEED, ['logins', DATA, user]).toString().trim());
}

async function step(name, body) {
  try {
    await body();
    passed++;
    console.log(`ok - ${name}`);
  } catch (error) {
    failed++;
    console.log(`not ok - ${name}\n  ${String(error && error.stack || error).split('\n').join('\n  ')}`);
  }
}

const browser = await chromium.launch({
  executablePath: CHROMIUM,
  headless: true,
  // A fresh profile of its own (playwright makes one per launch); nothing
  // reaches out to the network.
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
         '--disable-default-apps', '--disable-features=Translate,MediaRouter'],
});

async function visit(label, viewport, mobile) {
  const context = await browser.newContext({ viewport, isMobile: mobile, hasTouch: mobile, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const shot = (name) => page.screenshot({ path: `${SHOTS}/${name}-${label}.png`, fullPage: true });
  const heading = () => page.locator('strong').first().innerText();

  await step(`${label}: the start page shows the login form`, async () => {
    await page.goto(url);
    assert.equal(await heading(), 'Orvane Velmora');
    assert.equal(await page.locator('input[name=txtPassword]').inputValue(), '');
    await shot('1-login');
  });

  await step(`${label}: a wrong password is refused without a login row`, async () => {
    await page.fill('input[name=txtUserID]', 'amorgan');
    await page.fill('input[name=txtPassword]', 'not-the-password');
    await page.click('input[value=Login]');
    await page.getByText('The user id or the password is incorrect.').waitFor();
    assert.equal(await page.locator('input[name=txtUserID]').inputValue(), 'amorgan');
    assert.equal(logins('amorgan'), 0);
    await shot('2-wrong-password');
  });

  let defaultOrder = [];
  await step(`${label}: login shows the technician's outstanding requests`, async () => {
    await page.fill('input[name=txtPassword]', password);
    await page.click('input[value=Login]');
    assert.equal(await heading(), 'Outstanding Service Issues for: Alex Morgan');
    assert.equal(logins('amorgan'), 1);
    assert.deepEqual(query('SELECT UserName, SessionId FROM Logins'), [['amorgan', '']]);
    defaultOrder = await requestNumbers(page);
    assert.ok(defaultOrder.length > 0, 'no requests listed');
    assert.deepEqual([...defaultOrder].sort((a, b) => a - b), defaultOrder);
    const count = await page.getByText(/allocated requests in current list\./).innerText();
    assert.equal(count, `${defaultOrder.length} allocated requests in current list.`);
    await shot('3-list');
  });

  await step(`${label}: sorting by priority orders the rows and keeps the choice`, async () => {
    await page.selectOption('select[name=sortrequests]', 'Priority');
    await page.click('input[value="Sort List Now"]');
    assert.equal(await page.locator('select[name=sortrequests]').inputValue(), 'Priority');
    const priorities = await page.$$eval('table[cellpadding="2"] tr', (rows) =>
      rows.filter((r) => r.querySelector('input[name=OVWLBCommand]'))
          .map((r) => r.querySelectorAll('td')[2].textContent));
    assert.deepEqual([...priorities].sort(), priorities);
    assert.deepEqual([...(await requestNumbers(page))].sort((a, b) => a - b), defaultOrder);
    await shot('4-sorted');
  });

  await requestPages(page, label, shot, heading);
  await workPages({ page, label, shot, heading, step, query, exec });

  await step(`${label}: an error page keeps the way back`, async () => {
    // A button the library does not know, as a stale page might post.
    const sortedBy = await page.locator('select[name=sortrequests]').inputValue();
    await page.evaluate(() => {
      const b = document.createElement('input');
      b.type = 'submit'; b.name = 'OVWLBCommand'; b.value = 'Fly <away>'; b.id = 'fly';
      document.forms[0].appendChild(b);
    });
    await page.click('#fly');
    await page.getByText('The command FLY <AWAY> could not be carried out.').waitFor();
    await shot('5-error');
    await page.click('input[name=OVWLBBack]');
    assert.equal(await heading(), 'Outstanding Service Issues for: Alex Morgan');
    assert.equal(await page.locator('select[name=sortrequests]').inputValue(), sortedBy);
  });

  let staleToken = '';
  await step(`${label}: logout removes the login row and shows the login page`, async () => {
    staleToken = await page.locator('input[name=OVWLBToken]').inputValue();
    await page.click('input[value=Logout]');
    assert.equal(await heading(), 'Orvane Velmora');
    assert.equal(await page.locator('input[name=txtUserID]').inputValue(), 'amorgan');
    assert.equal(logins('amorgan'), 0);
    await shot('6-logout');
  });

  await step(`${label}: after logout the list cannot be reached again`, async () => {
    // The form of the last list page, posted again with this browser's cookie.
    const answer = await page.request.post(url, { form: { OVWLBCommand: 'Show List', OVWLBToken: staleToken } });
    const body = await answer.text();
    assert.ok(!body.includes('Outstanding Service Issues'), 'the list was served after logout');
    assert.equal(answer.headers()['cache-control'], 'no-store');
    await page.goto(url);
    assert.equal(await heading(), 'Orvane Velmora');
  });
  await context.close();
}

// Another code of a drop-down than the one it shows.
async function otherOption(page, name) {
  const current = await page.locator(`select[name="${name}"]`).inputValue();
  const values = await page.$$eval(`select[name="${name}"] option`, (o) => o.map((x) => x.value));
  return values.find((v) => v.trim() !== '' && v !== current);
}

async function requestPages(page, label, shot, heading) {
  let number = 0;
  await step(`${label}: a request opens from its button, every column in its box`, async () => {
    await page.click('input[value="Sort List Now"]');
    number = (await requestNumbers(page))[0];
    await page.click(`table[cellpadding="2"] input[value="${number}"]`);
    assert.equal(await heading(), `Service Request ${number}`);
    assert.equal(await page.locator('input[name=requestno]').inputValue(), String(number));
    assert.equal(await page.locator('textarea[name=Notes]').count(), 1);
    await shot('7-request');
  });

  await step(`${label}: Save Request stores Priority and Location and an Updated entry`, async () => {
    const priority = await otherOption(page, 'Priority');
    const location = await otherOption(page, 'Location');
    await page.selectOption('select[name=Priority]', priority);
    await page.selectOption('select[name=Location]', location);
    await page.fill('textarea[name=Notes]', `Checked on site (${label})\nSecond line`);
    await page.click('input[value="Save Request"]');
    assert.equal(await heading(), 'Outstanding Service Issues for: Alex Morgan');
    const [row] = query(`SELECT Priority, Location, Notes FROM Current_Requests WHERE RequestNo = ${number}`);
    assert.deepEqual(row, [priority, location, `Checked on site (${label})\\r\\nSecond line`]);
    // Rows of one second are not ordered: the entry is found by its text
    // (Notes was empty, so it is no change to list).
    const entry = query(`SELECT AuditAction, AuditDetails, AuditUser FROM Request_AuditTrail WHERE RequestNo = ${number} AND AuditAction = 'Updated'`)
      .find(([, details]) => details.startsWith(`Priority:${priority}; Location:${location}; `));
    assert.ok(entry, 'no Updated entry of this save');
    assert.equal(entry[0], 'Updated');
    assert.ok(entry[1].startsWith(`Priority:${priority}; Location:${location}; `), entry[1]);
    assert.equal(entry[2], 'amorgan');
  });

  await step(`${label}: Allocate offers the time now and Save Allocation writes Allocated`, async () => {
    await page.click(`table[cellpadding="2"] input[value="${number}"]`);
    await page.click('input[value=Allocate]');
    assert.equal(await heading(), `Allocate Service Request ${number}`);
    assert.match(await page.locator('input[name=Allocated]').inputValue(), /^\d+\/\d+\/\d{4} \d+:\d\d:\d\d [AP]M$/);
    await shot('8-allocate');
    const allocated = `SELECT AuditDetails FROM Request_AuditTrail WHERE RequestNo = ${number} AND AuditAction = 'Allocated'`;
    const before = query(allocated).length;
    await page.click('input[value="Save Allocation"]');
    assert.equal(await heading(), 'Outstanding Service Issues for: Alex Morgan');
    const entries = query(allocated);
    assert.equal(entries.length, before + 1);
    assert.ok(entries.every(([details]) => details.startsWith('Allocated to: ')), String(entries));
  });

  await step(`${label}: a new request takes the counter's next number and is Logged`, async () => {
    const [[last]] = query("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'");
    await page.click('input[value="Register New Request"]');
    assert.equal(await heading(), 'Register New Service Request');
    assert.equal(await page.locator('input[name=UserId]').inputValue(), 'amorgan');
    await page.fill('textarea[name=Description]', `Projector in room 2 flickers (${label})`);
    await shot('9-new-request');
    await page.click('input[value="Save Request"]');
    assert.equal(await heading(), 'Outstanding Service Issues for: Alex Morgan');
    const expected = Number(last) + 1;
    const [[now]] = query("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'");
    assert.equal(Number(now), expected);
    const [row] = query(`SELECT Description, UserId FROM Current_Requests WHERE RequestNo = ${expected}`);
    assert.deepEqual(row, [`Projector in room 2 flickers (${label})`, 'amorgan']);
    const [entry] = query(`SELECT AuditAction FROM Request_AuditTrail WHERE RequestNo = ${expected}`);
    assert.deepEqual(entry, ['Logged']);
  });
}

async function requestNumbers(page) {
  return page.$$eval('table[cellpadding="2"] input[name=OVWLBCommand]', (buttons) => buttons.map((b) => Number(b.value)));
}

try {
  await visit('1280x800', { width: 1280, height: 800 }, false);
  await visit('390x844', { width: 390, height: 844 }, true);
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
