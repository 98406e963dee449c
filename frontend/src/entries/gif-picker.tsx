import { EmptyPage } from './EmptyPage';
import { mountPage } from './mount';

mountPage(<EmptyPage name="gif-picker" />, { showWindow: false });
