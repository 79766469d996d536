// The documents the browser tests and the page benchmark show: the tour and a few small texts.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

// The built-in tour as its source holds it, so that a page of it can be packed from a file.
export function tourText(sourceDir) {
  const source = readFileSync(join(sourceDir, 'src/cli/sample_document.cpp'), 'utf8');
  const match = /R"tour\(([\s\S]*?)\)tour"/.exec(source);
  if (!match) throw new Error('the tour text was not found in src/cli/sample_document.cpp');
  return match[1];
}
export const tourTitle = 'selfdoc: a guided tour';

// Every attribute of the colour adapter: 16 foregrounds on 8 backgrounds, then the same blinking.
export function coloursText() {
  const lines = ['~07Every attribute, steady and blinking:'];
  for (let blink = 0; blink < 2; ++blink) {
    for (let background = 0; background < 8; ++background) {
      let line = '';
      for (let foreground = 0; foreground < 16; ++foreground) {
        const attribute = (blink << 7 | background << 4 | foreground).toString(16).toUpperCase().padStart(2, '0');
        line += '~' + attribute + ' Ab ';
      }
      lines.push(line + '~07');
    }
  }
  lines.push('~07Box and block glyphs: ╔═╗║╚╝ ░▒▓█ ▄▀▌▐ ☺☻♥♦♣♠ αßΓπ ½¼ ⌂ ·');
  return lines.join('\n') + '\n';
}

// A command on the second line: in a page (no COMSPEC) nothing ever starts.
export const commandText = 'A command follows.\n~/X{echo started}After it.\nThe last line.\n';

// Long enough for a self-scrolling page to take many steps before its last page.
export function scrollingText() {
  const lines = ['~/SThis page scrolls by itself, a line every 8 ticks.'];
  for (let line = 1; line < 200; ++line) lines.push('Line ' + line);
  return lines.join('\n') + '\n';
}
