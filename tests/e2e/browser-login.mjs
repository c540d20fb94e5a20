// Plays the user's part in the web browser for the end-to-end login test:
// opens the login address that the application handed to the system's
// opener in headless Chromium, signs in to the demo account with the code
// that the application shows, and keeps a screenshot of each page. Any
// step that does not go as a user would see it ends the script with an error.
//   node browser-login.mjs LOGIN_ADDRESS
// Reads QUENLOR_E2E_PORT, QUENLOR_E2E_PASSWORD (default "e2e-password") and
// QUENLOR_E2E_SHOT_PREFIX (the path and start of the screenshots' names).
import { chromium } from 'playwright-core';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

const demoEmail = 'demo@quenlor.test';
const address = process.argv[2] ?? '';
const port = process.env.QUENLOR_E2E_PORT;
const password = process.env.QUENLOR_E2E_PASSWORD || 'e2e-password';
const shotPrefix = process.env.QUENLOR_E2E_SHOT_PREFIX;
const server = `http://127.0.0.1:${port}`;

function check (condition, message) {
    if (! condition)
        throw new Error(message);
}

// The login that the server opened last: the one the application is waiting for.
async function lastLogin () {
    const reply = await fetch(`${server}/test/last-login`);
    check(reply.ok, `the server has no open login (${reply.status})`);
    return reply.json();
}

async function signIn (page, code) {
    await page.goto(address);
    check(await page.title() === 'Log in to your Quenlor account', `the login page did not open: "${await page.title()}"`);

    await page.fill('#email', demoEmail);
    await page.fill('#password', password);
    await page.fill('#code', code);
    await page.screenshot({ path: `${shotPrefix}-browser-form.png` });

    // The answer page replaces the form: #result on success, #error on a refusal.
    await page.click('button[type=submit]');
    await page.waitForSelector('#result, #error');
    await page.screenshot({ path: `${shotPrefix}-browser-done.png` });

    const heading = await page.textContent('h1');
    check(heading === "You're logged in", `the store did not accept the login: "${heading}"`);
}

async function main () {
    check(address.startsWith(`${server}/store/login/`), `the application opened an unexpected address: "${address}"`);

    const login = await lastLogin();
    check(address.endsWith(`/${login.loginId}`), `the address is not for the open login ${login.loginId}: "${address}"`);

    // A fresh, empty profile for every run: nothing remembered between tests.
    const profile = await mkdtemp(path.join(tmpdir(), 'quenlor-e2e-chromium-'));
    const browser = await chromium.launchPersistentContext(profile, {
        executablePath: '/usr/bin/chromium',
        headless: true,
        timeout: 30000,
        args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
    });

    try {
        const page = browser.pages()[0] ?? await browser.newPage();
        page.setDefaultTimeout(15000);
        await signIn(page, login.code);
    } finally {
        await browser.close();
        await rm(profile, { recursive: true, force: true });
    }
}

main().then(() => console.log('browser-login: signed in'),
            (error) => { console.error(`browser-login: ${error.message}`); process.exitCode = 1; });
