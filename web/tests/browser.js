// Headless Chromium on the one-file page, opened from its file as a person would
// open it: no server, no network. WCIECIE_PAGE names the page.
'use strict';
const path = require('path');
const { pathToFileURL } = require('url');
const { chromium } = require('playwright-core');

// Without the networking flags Chromium waits on services a closed network never answers.
const ARGS = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];

function pagePath() {
  const page = process.env.WCIECIE_PAGE;
  if (!page) throw new Error('WCIECIE_PAGE must name the built page');
  return path.resolve(page);
}

async function launch() {
  return chromium.launch({ executablePath: process.env.WCIECIE_CHROMIUM || '/usr/bin/chromium', args: ARGS });
}

// A new page in a context of its own, opened and ready to compute.
async function openPage(browser, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.goto(pathToFileURL(pagePath()).href);
  await page.waitForSelector('#status[data-state="ready"]', { timeout: 60000 });
  return { context, page, problems };
}

module.exports = { launch, openPage, pagePath };
