// The technician's work on a request in the browser: its activities (add,
// save, open), the close with the survey rule, the solution and inventory
// searches, and an item with its configuration. Starts and ends on the
// request list.
import assert from 'node:assert/strict';

export async function workPages({ page, label, shot, heading, step, query, exec }) {
  const list = async () => {
    await page.click('input[value="Show List"]');
    assert.match(await heading(), /^Outstanding Service Issues for: /);
  };
  const numbers = () => page.$$eval('table[cellpadding="2"] input[name=OVWLBCommand]', (b) => b.map((x) => Number(x.value)));
  let number = 0;

  await step(`${label}: Activities, Add Activity and Save Activity list the new activity`, async () => {
    const all = await numbers();
    number = all[all.length - 1];
    // Friday 16:00 logged; closed on Monday 10:00 below: two business hours.
    exec(`UPDATE Current_Requests SET Requested = #03/13/2026 16:00:00# WHERE RequestNo = ${number}`);
    await page.click(`table[cellpadding="2"] input[value="${number}"]`);
    await page.click('input[value="Activities"]');
    assert.equal(await heading(), `Activity Log for Service Request: ${number}`);
    const before = Number(query(`SELECT Count(*) FROM Request_Activities WHERE RequestNo = ${number}`)[0][0]);
    await shot('10-activities');
    await page.click('input[value="Add Activity"]');
    assert.equal(await heading(), `New Activity Details for Service Request ${number}`);
    assert.equal(await page.locator('input[name=actno]').inputValue(), String(before + 1));
    await page.fill('input[name=Duration]', '1.5');
    await page.fill('input[name=ChargeRate]', '20');
    await page.fill('textarea[name=Description]', `Replaced the fuser (${label})`);
    await shot('11-new-activity');
    await page.click('input[value="Save Activity"]');
    assert.equal(await heading(), `Activity Log for Service Request: ${number}`);
    await page.getByText(`Replaced the fuser (${label})`).waitFor();
    await page.getByText(`${before + 1} activities in current list.`).waitFor();
    const [row] = query(`SELECT Duration, ChargeRate, Personnel FROM Request_Activities WHERE RequestNo = ${number} AND ActNo = ${before + 1}`);
    assert.deepEqual(row.slice(0, 1).concat(row.slice(2)), ['1.5', 'Alex Morgan']);
    await shot('12-activity-saved');
    await page.click(`input[value="#${before + 1}"]`);
    assert.equal(await heading(), `Activity Details for Service Request ${number}`);
    await shot('13-activity');
  });

  const openClosePage = async () => {
    await list();
    await page.click(`table[cellpadding="2"] input[value="${number}"]`);
    await page.click('input[value="Close"]');
    assert.equal(await heading(), `Close Service Request ${number}`);
    await page.fill('input[name=Completed]', '2026-03-16 10:00:00');
    await page.fill('textarea[name=Resolution]', `Fuser replaced (${label})`);
  };

  await step(`${label}: Close Now is refused while the survey is required and missing`, async () => {
    exec("UPDATE Options SET Setting = -1 WHERE Option = 'UserSurveyRequired'");
    await openClosePage();
    await shot('14-close');
    await page.click('input[value="Close Now"]');
    await page.getByText('The user satisfaction survey has not been completed by the help desk staff.').waitFor();
    await shot('15-survey-refused');
    assert.equal(query(`SELECT Count(*) FROM Completed_Requests WHERE RequestNo = ${number}`)[0][0], '0');
    assert.equal(query(`SELECT Count(*) FROM Current_Requests WHERE RequestNo = ${number}`)[0][0], '1');
  });

  await step(`${label}: Close Now moves the request with its hours, cost and lead time`, async () => {
    exec(`INSERT INTO Survey (RequestNo, Satisfaction) VALUES (${number}, 4)`);
    await openClosePage();
    await page.click('input[value="Close Now"]');
    assert.match(await heading(), /^Outstanding Service Issues for: /);
    const [[hours, cost]] = query(`SELECT Sum(Duration), Sum(Duration * ChargeRate) FROM Request_Activities WHERE RequestNo = ${number}`);
    const [row] = query(`SELECT Status, HoursWorked, RequestCost, LeadTime FROM Completed_Requests WHERE RequestNo = ${number}`);
    assert.equal(row[0], 'Closed');
    assert.ok(Math.abs(Number(row[1]) - Number(hours)) < 1e-9, `HoursWorked ${row[1]} for ${hours}`);
    assert.ok(Math.abs(Number(row[2]) - Number(cost || 0)) < 1e-6, `RequestCost ${row[2]} for ${cost}`);
    assert.ok(Math.abs(Number(row[3]) - 2) < 1e-9, `LeadTime ${row[3]}`);
    assert.equal(query(`SELECT Count(*) FROM Current_Requests WHERE RequestNo = ${number}`)[0][0], '0');
    assert.ok(!(await numbers()).includes(number));
    exec("UPDATE Options SET Setting = 0 WHERE Option = 'UserSurveyRequired'");
  });

  await step(`${label}: a solutions search with "%printer%" and "<>HW"`, async () => {
    await page.click('input[value="Search Solutions"]');
    assert.equal(await heading(), 'Search Solutions Database');
    await shot('16-solutions-form');
    await page.fill('input[name=Description]', '%printer%');
    await page.click('input[value="Search Solutions Now"]');
    assert.equal(await heading(), 'Solutions Search Results');
    let ids = await page.$$eval('table[cellpadding="2"] tr td:first-child font', (c) => c.map((x) => x.textContent));
    assert.ok(ids.includes('9001') && ids.includes('9002') && !ids.includes('9003'), ids.join());
    await shot('17-solutions');
    // The operator typed into the System field (a drop-down on the form).
    await page.click('input[value="Search Solutions"]');
    await page.fill('input[name=Description]', '%printer%');
    await page.evaluate(() => {
      const s = document.querySelector('select[name=System]');
      s.add(new Option('<>HW', '<>HW', true, true));
    });
    await page.click('input[value="Search Solutions Now"]');
    ids = await page.$$eval('table[cellpadding="2"] tr td:first-child font', (c) => c.map((x) => x.textContent));
    assert.ok(ids.includes('9002') && !ids.includes('9001'), ids.join());
    assert.equal(await page.getByText('SELECT').count(), 0);
  });

  await step(`${label}: an inventory search opens an item and its configuration`, async () => {
    await page.click('input[value="Search Inventory"]');
    assert.equal(await heading(), 'Search Inventory Database');
    await page.fill('input[name=Description]', "%engineer's%");
    await shot('18-inventory-form');
    await page.click('input[value="Search Inventory Now"]');
    assert.equal(await heading(), 'Inventory Search Results');
    await shot('19-inventory');
    await page.click('input[value="*WEB PC 7"]');
    assert.equal(await heading(), 'Inventory Item Details: WEB PC 7');
    await shot('20-item');
    await page.click('input[value="Show Configuration"]');
    assert.equal(await heading(), 'Configuration Details for Item: WEB PC 7');
    const subs = await page.$$eval('table[cellpadding="2"] tr td:nth-child(2) font', (c) => c.map((x) => x.textContent));
    assert.deepEqual(subs, ['SubItemId', 'KB-01', 'MON-22']);
    await shot('21-configuration');
    await list();
  });
}
