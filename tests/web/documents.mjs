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

// 200 numbered lines in colour, and nothing that acts: line k reads "Line k" without its markup.
export function longText() {
  const lines = [];
  for (let line = 1; line <= 200; ++line) lines.push('~1FLine ~1E' + line + '~1F of the long document');
  return lines.join('\n') + '\n';
}

// A document whose text without markup is known: as stored, and as the page's text, print and download
// give it.
export const markupText = {
  stored: '~1F~/H{A title}Plain ~~ text ~#1with a marker.\n' +
    '~4E╔════╗~07 a box~/O and hidden~/N text\n' +
    '~{braced} and ~/F{keys}key help\n',
  plain: 'Plain ~ text with a marker.\n╔════╗ a box and hidden text\n{braced} and key help\n',
};
